#include "frame_table_window.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "frame_table_model.h"
#include "model/channel_table.h"
#include "model/frame_list.h"
#include "ui/common/accessible_forms.h"
#include "ui/common/form_style.h"
#include "ui/common/program_identity.h"
#include "ui/common/program_settings.h"
#include "ui/common/spoken_notice.h"
#include "user_limits.h"

namespace tolvane {
namespace {

// The filter field's description while its text is not refused.
QString FilterHelp() {
  return QString::fromUtf8(
      "Conditions joined by and: a channel, <, ≤, =, ≥, > or between and a value, or "
      "out of limits when limits are set; Enter applies");
}

}  // namespace

FrameTableWindow::FrameTableWindow(QWidget* parent)
    : QWidget(parent, Qt::Window),
      model_(new FrameTableModel(this)),
      table_(new QTableView(this)),
      filterField_(new QLineEdit(this)),
      refusal_(new QLabel(this)),
      count_(new QLabel(this)),
      outOfLimits_(new QPushButton(this)),
      notice_(new SpokenNotice(this)) {
  setWindowTitle(QStringLiteral("Frame Table"));
  ShowAsWindow(this);
  setWindowIcon(ProgramIcon());
  setFont(FormFont(8.25));
  resize(980, 520);
  KeepWindowPlace(*this, QStringLiteral("windows/frameTable"));

  filterField_->setObjectName(QStringLiteral("FrameFilter"));
  filterField_->setClearButtonEnabled(true);
  filterField_->setPlaceholderText(
      QString::fromUtf8("Battery 1 < 12.5 and internal Temp 3 between 20 and 30  (<, \u2264, =, "
                        "\u2265, >, between; Enter applies)"));
  // The style's grey hint stands at 3.3:1 against white: read as text, it needs 4.5:1.
  QPalette hint = filterField_->palette();
  hint.setColor(QPalette::PlaceholderText, QColor(110, 110, 110));
  filterField_->setPalette(hint);
  refusal_->setObjectName(QStringLiteral("FilterRefusal"));
  refusal_->setStyleSheet(QStringLiteral("color: #b00000"));
  // The refusal takes the room the row has and never widens the window; cut short, it is read
  // whole in its tooltip.
  refusal_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  count_->setObjectName(QStringLiteral("ShownCount"));
  auto* exportRows = new QPushButton(QString::fromUtf8("Export Shown Rows\u2026"), this);
  exportRows->setObjectName(QStringLiteral("ExportShownRows"));
  connect(exportRows, &QPushButton::clicked, this, &FrameTableWindow::exportShownRowsRequested);

  BuildOutOfLimitsMenu();

  auto* filterLabel = new QLabel(QStringLiteral("&Filter:"), this);
  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(filterLabel);
  filterRow->addWidget(filterField_, 3);
  filterRow->addWidget(outOfLimits_);
  filterRow->addWidget(refusal_, 2);
  filterRow->addWidget(count_);
  filterRow->addWidget(exportRows);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(filterRow);
  layout->addWidget(table_);

  table_->setObjectName(QStringLiteral("FrameRows"));
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // Every row as high as the font: the view finds a row's place without measuring any row.
  table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
  table_->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
  table_->setSortingEnabled(true);
  table_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Tab leaves the table for the filter rather than walking its cells.
  table_->setTabKeyNavigation(false);
  BuildActions();
  NameForScreenReaders(filterLabel, exportRows);
  table_->setFocus();

  connect(filterField_, &QLineEdit::returnPressed, this,
          [this] { ApplyFilterText(filterField_->text()); });
  connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { OnCurrentRowChanged(current.row()); });
  connect(model_, &FrameTableModel::rowsShownChanged, this, &FrameTableWindow::ShowCount);
  // A sort or a filter shows other rows: the frame in hand stays selected and in view, and
  // without it the rows are shown from the top.
  connect(model_, &FrameTableModel::modelReset, this, [this] {
    if (isVisible()) SelectFrameInHand();
  });
  ShowCount();
}

void FrameTableWindow::BuildActions() {
  auto* copy = new QAction(QStringLiteral("Copy"), table_);
  copy->setObjectName(QStringLiteral("CopyRows"));
  copy->setShortcuts(QKeySequence::Copy);
  copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(copy, &QAction::triggered, this, &FrameTableWindow::CopySelectedRows);
  table_->addAction(copy);
  auto* exportRows = new QAction(QString::fromUtf8("Export Shown Rows\u2026"), table_);
  connect(exportRows, &QAction::triggered, this, &FrameTableWindow::exportShownRowsRequested);
  table_->addAction(exportRows);
  auto* close = new QAction(this);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);
}

// "Out of limits" for any channel or one, offered while limits are set.
void FrameTableWindow::BuildOutOfLimitsMenu() {
  outOfLimits_->setObjectName(QStringLiteral("OutOfLimits"));
  outOfLimits_->setText(QStringLiteral("Out of &Limits"));
  outOfLimits_->setEnabled(false);
  auto* menu = new QMenu(outOfLimits_);
  connect(menu->addAction(QStringLiteral("Any Channel")), &QAction::triggered, this,
          [this] { AddCondition(QStringLiteral("out of limits")); });
  menu->addSeparator();
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    const std::string_view label = ChannelLabel(Channels()[channel]);
    const QString name = QString::fromLatin1(label.data(), static_cast<qsizetype>(label.size()));
    connect(menu->addAction(name), &QAction::triggered, this,
            [this, name] { AddCondition(name + QStringLiteral(" out of limits")); });
  }
  outOfLimits_->setMenu(menu);
}

void FrameTableWindow::NameForScreenReaders(QLabel* filterLabel, QWidget* exportRows) {
  filterLabel->setBuddy(filterField_);
  filterField_->setAccessibleName(QStringLiteral("Filter"));
  filterField_->setAccessibleDescription(FilterHelp());
  outOfLimits_->setAccessibleName(QStringLiteral("Out of Limits"));
  outOfLimits_->setAccessibleDescription(
      QStringLiteral("Adds the frames out of limits to the filter, for any channel or one"));
  exportRows->setAccessibleName(QStringLiteral("Export Shown Rows"));
  table_->setAccessibleName(QStringLiteral("Frames"));
  table_->setAccessibleDescription(
      QStringLiteral("A row per frame; a header's click sorts, Ctrl+C copies the rows chosen"));
  setTabOrder(filterField_, outOfLimits_);
  setTabOrder(outOfLimits_, exportRows);
  setTabOrder(exportRows, table_);
}

void FrameTableWindow::SetDecimalSeparator(char separator) {
  separator_ = separator;
  model_->SetDecimalSeparator(separator);
}

void FrameTableWindow::SetFrames(const FrameStore* store) {
  frame_.reset();
  filterField_->clear();
  refusal_->clear();
  {
    // The frames' own order without sorting them once more.
    const QSignalBlocker quiet(table_->horizontalHeader());
    table_->horizontalHeader()->setSortIndicator(0, Qt::AscendingOrder);
  }
  model_->SetFrames(store);
  table_->resizeColumnsToContents();
  table_->scrollToTop();
}

void FrameTableWindow::FramesAdded(std::size_t firstFrame) {
  model_->FramesAdded(EntryOfFrame(firstFrame));
}

// A closed window follows the frames silently: a current row changed there would be told to
// screen readers as the focus moving into the hidden table. Its row is chosen when it is shown.
void FrameTableWindow::ShowFrame(std::size_t frame) {
  frame_ = frame;
  if (!choosing_ && isVisible()) SelectRowOf(frame);
}

void FrameTableWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) SelectFrameInHand();
}

void FrameTableWindow::SelectFrameInHand() {
  if (!frame_ || !SelectRowOf(*frame_)) table_->scrollToTop();
}

bool FrameTableWindow::SelectRowOf(std::size_t frame) {
  const std::optional<int> row = model_->RowOfEntry(EntryOfFrame(frame));
  following_ = true;
  if (row) {
    const QModelIndex index = model_->index(*row, 0);
    table_->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    table_->scrollTo(index);
  } else {
    table_->selectionModel()->clearSelection();
  }
  following_ = false;
  return row.has_value();
}

void FrameTableWindow::SetLimits(const Limits& limits) {
  model_->SetLimits(limits);
  outOfLimits_->setEnabled(model_->LimitsSet());
  ShowLimitsNote();
}

void FrameTableWindow::WatchLimits(const UserLimits& limits) {
  connect(&limits, &UserLimits::changed, this, [this, &limits] { SetLimits(limits.Current()); });
  SetLimits(limits.Current());
}

void FrameTableWindow::ShowLimitsNote() {
  if (!model_->FilterUsesLimits()) return;
  refusal_->setText(model_->LimitsSet()
                        ? QString()
                        : QStringLiteral("No limits are set: no frame is out of limits"));
}

void FrameTableWindow::AddCondition(const QString& condition) {
  const QString text = filterField_->text().trimmed();
  filterField_->setText(text.isEmpty() ? condition : text + QStringLiteral(" and ") + condition);
  ApplyFilterText(filterField_->text());
}

void FrameTableWindow::OnCurrentRowChanged(int row) {
  if (following_ || row < 0) return;
  frame_ = FrameOfEntry(model_->EntryOfRow(row));
  // The main window shows the frame and tells it back; selecting its row alone then would undo a
  // Ctrl+click's choice of several rows.
  choosing_ = true;
  emit frameChosen(*frame_);
  choosing_ = false;
}

bool FrameTableWindow::ApplyFilterText(const QString& text) {
  const FilterText read = ReadFilterText(text.toStdString(), separator_, model_->LimitsSet());
  if (read.error.kind != FilterTextError::Kind::None) {
    refusal_->setText(RefusalText(text, read.error));
    refusal_->setToolTip(refusal_->text());
    TellFieldProblem(filterField_, refusal_->text(), *notice_);
    return false;
  }
  refusal_->clear();
  refusal_->setToolTip({});
  filterField_->setAccessibleDescription(FilterHelp());
  model_->SetFilter(read.filter);
  notice_->Say(count_->text());  // the rows shown are told as the count beside the field
  return true;
}

namespace {

// The start of `text`, cut with an ellipsis when it is longer than a refusal should quote: a text
// pasted into the field may be of any length.
QString QuotedStart(const QString& text) {
  constexpr qsizetype kQuotedMax = 40;
  if (text.size() <= kQuotedMax) return text;
  qsizetype end = kQuotedMax;
  if (text[end - 1].isHighSurrogate()) --end;  // a character is never cut in two
  return text.left(end) + QChar(0x2026);
}

}  // namespace

// Says what is missing and quotes the text from where it is missing.
QString FrameTableWindow::RefusalText(const QString& text, const FilterTextError& error) const {
  using Kind = FilterTextError::Kind;
  const QByteArray utf8 = text.toUtf8();
  const QString rest = QString::fromUtf8(utf8.mid(static_cast<qsizetype>(error.offset))).trimmed();
  const QString at = rest.isEmpty() ? QStringLiteral("at the end")
                                    : QString::fromUtf8("at \u201C%1\u201D").arg(QuotedStart(rest));
  switch (error.kind) {
    case Kind::NoChannel:
      return QStringLiteral("Not applied: a channel's name is needed %1").arg(at);
    case Kind::NoComparison:
      return QString::fromUtf8(
                 "Not applied: <, \u2264, =, \u2265, >, between or out of limits is needed %1")
          .arg(at);
    case Kind::NotANumber:
      return QStringLiteral("Not applied: a number is needed %1").arg(at);
    case Kind::NoAnd:
      return QString::fromUtf8("Not applied: \u201Cand\u201D and a second value are needed %1")
          .arg(at);
    case Kind::ReversedBetween:
      return QString::fromUtf8(
                 "Not applied: the second value of \u201Cbetween\u201D is below "
                 "the first %1")
          .arg(at);
    case Kind::Trailing:
      return QString::fromUtf8("Not applied: \u201Cand\u201D and a condition are needed %1")
          .arg(at);
    case Kind::NoLimits:
      return QString::fromUtf8("Not applied: no limits are set for \u201Cout of limits\u201D %1")
          .arg(at);
    case Kind::None:
      break;
  }
  return {};
}

void FrameTableWindow::ShowCount() {
  count_->setText(
      QStringLiteral("%1 of %2 frames").arg(model_->ShownCount()).arg(model_->FrameCount()));
}

void FrameTableWindow::CopySelectedRows() {
  std::vector<int> rows;
  for (const QItemSelectionRange& range : table_->selectionModel()->selection())
    for (int row = range.top(); row <= range.bottom(); ++row) rows.push_back(row);
  if (rows.empty()) return;
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  const std::string csv = model_->CsvOfRows(rows);
  QGuiApplication::clipboard()->setText(QString::fromStdString(csv));
}

std::vector<std::uint32_t> FrameTableWindow::ShownEntries() const {
  std::vector<std::uint32_t> entries(model_->ShownCount());
  for (std::size_t row = 0; row < entries.size(); ++row)
    entries[row] = model_->EntryOfRow(static_cast<int>(row));
  return entries;
}

}  // namespace tolvane

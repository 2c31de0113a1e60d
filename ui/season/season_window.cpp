/*
 * Builds the season's window: a channel chooser with a follow note, the logs' table above two
 * trend tabs (frames and per pass), and a File menu with two CSV exports. The window owns the
 * season document; the table model and both trends read from it. ChooseChannel hands the chosen
 * channel to the model and to both trends, so all three show the same channel. The document's
 * signals keep the title, the column widths and the follow note current, and either trend's
 * frameChosen is passed on as the window's own. Both exports refuse a file that is one of the
 * season's logs.
 */
#include "season_window.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "chart/chart_window.h"
#include "native_path.h"
#include "scan/beside_log.h"
#include "scan/csv_rows.h"
#include "scan/output_file.h"
#include "scan_messages.h"
#include "season_document.h"
#include "season_pass_trend.h"
#include "season_trend.h"
#include "ui/common/accessible_forms.h"
#include "ui/common/program_settings.h"
#include "ui/common/spoken_notice.h"
#include "ui/common/user_dialogs.h"

namespace tolvane {

// The document is parented to the window, so it is deleted with it. The table model and both
// trends are given it by reference.
SeasonWindow::SeasonWindow(Season season, UserDialogs& dialogs, char decimalSeparator,
                           QWidget* parent)
    : QWidget(parent, Qt::Window),
      season_(new SeasonDocument(std::move(season), decimalSeparator, this)),
      dialogs_(dialogs),
      channels_(new QComboBox(this)),
      model_(new SeasonTableModel(*season_, decimalSeparator, this)),
      sorted_(new QSortFilterProxyModel(this)),
      table_(new QTableView(this)),
      trend_(new SeasonTrend(*season_, dialogs, decimalSeparator, this)),
      passTrend_(new SeasonPassTrend(*season_, decimalSeparator, this)),
      followNote_(new QLabel(this)),
      work_(this) {
  setObjectName(QStringLiteral("SeasonWindow"));
  ShowAsWindow(this);
  // Closing by Escape or File Close deletes the window, and the document with it.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(1000, 720);
  KeepWindowPlace(*this, QStringLiteral("windows/season"));

  channels_->setObjectName(QStringLiteral("SeasonChannel"));
  NameComboBox(channels_, QStringLiteral("Channel"));
  // The items are added before currentIndexChanged is connected below, so filling the box calls no
  // ChooseChannel. The first item added becomes the current one, at index 0.
  for (std::size_t channel = 0; channel < kChannelCount; ++channel)
    channels_->addItem(ChannelTitle(channel));
  auto* channelRow = new QHBoxLayout;
  auto* channelLabel = new QLabel(QStringLiteral("&Channel:"), this);
  channelLabel->setBuddy(channels_);
  channelRow->addWidget(channelLabel);
  channelRow->addWidget(channels_);
  channelRow->addStretch(1);
  followNote_->setObjectName(QStringLiteral("SeasonFollowNote"));
  followNote_->setStyleSheet(QStringLiteral("color: rgb(180, 0, 0)"));
  followNote_->setWordWrap(true);
  // The note takes twice the stretch of the spacer and wraps, so a long watch note stays beside
  // the chooser.
  channelRow->addWidget(followNote_, 2);

  // The frames on their axis, or a mark per pass.
  auto* trends = new QTabWidget(this);
  trends->setObjectName(QStringLiteral("SeasonTrends"));
  trends->addTab(trend_, QStringLiteral("&Frames"));
  trends->addTab(passTrend_, QStringLiteral("&Per Pass"));
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(table_);
  splitter->addWidget(trends);
  splitter->setStretchFactor(0, 1);
  splitter->setStretchFactor(1, 2);
  splitter->setSizes({240, 480});
  auto* layout = new QVBoxLayout(this);
  // BuildMenu must run before the next line: findChild finds the bar it creates, and called
  // earlier it would find none, so the window would get no menu bar.
  BuildMenu();
  layout->setMenuBar(findChild<QMenuBar*>());
  layout->addLayout(channelRow);
  layout->addWidget(splitter, 1);

  // It also sets the first window title.
  BuildTable();
  // Orca reads a combo box's new entry only through a selection, which this Qt does not offer.
  auto* channelSpoken = new SpokenNotice(this);
  connect(channels_, &QComboBox::currentIndexChanged, this, [this, channelSpoken](int index) {
    // A combo box with nothing current reports -1; that is taken as channel 0.
    ChooseChannel(static_cast<std::size_t>(std::max(index, 0)));
    channelSpoken->Say(channels_->currentText());
  });
  auto* close = new QAction(this);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);
  // The first drawing of every view. The box already stands at 0, so no second pass comes through
  // its signal.
  ChooseChannel(0);

  connect(trend_, &SeasonTrend::frameChosen, this, &SeasonWindow::frameChosen);
  connect(passTrend_, &SeasonPassTrend::frameChosen, this, &SeasonWindow::frameChosen);
  // A new layout can change the number of logs, which the title counts, and the cells' widths.
  connect(season_, &SeasonDocument::layoutChanged, this, [this] {
    ShowTitle();
    FitColumns();
  });
  connect(season_, &SeasonDocument::limitsChanged, this, &SeasonWindow::FitColumns);
  connect(season_, &SeasonDocument::watchNoteChanged, this,
          [this] { followNote_->setText(season_->WatchNote()); });
}

SeasonWindow::~SeasonWindow() = default;

void SeasonWindow::BuildMenu() {
  auto* bar = new QMenuBar(this);
  QMenu* file = bar->addMenu(QStringLiteral("&File"));
  QAction* seasonCsv = file->addAction(QString::fromUtf8("Export &Season CSV\u2026"));
  seasonCsv->setObjectName(QStringLiteral("SeasonExportCsv"));
  seasonCsv->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  connect(seasonCsv, &QAction::triggered, this, &SeasonWindow::ExportSeasonCsv);
  QAction* table = file->addAction(QString::fromUtf8("Export &Table\u2026"));
  table->setObjectName(QStringLiteral("SeasonExportTable"));
  connect(table, &QAction::triggered, this, &SeasonWindow::ExportTable);
  file->addSeparator();
  file->addAction(QStringLiteral("&Close"), QKeySequence::Close, this, &QWidget::close);
}

QString SeasonWindow::OfferedPath(const QString& name) const {
  const std::vector<SeasonLog>& logs = season_->Logs();
  // With no logs, the bare name is offered.
  if (logs.empty()) return name;
  return QFileInfo(DisplayPath(logs.front().path)).dir().filePath(name);
}

QString SeasonWindow::ChooseExportPath(const QString& title, const QString& offeredName) {
  const QString path = dialogs_.ChooseCsvFile(this, title, OfferedPath(offeredName));
  // In the local file-name encoding, so it can be compared with the logs' stored paths.
  const std::string chosen = QFile::encodeName(path).toStdString();
  const std::vector<SeasonLog>& logs = season_->Logs();
  const bool isALog = std::any_of(logs.begin(), logs.end(), [&chosen](const SeasonLog& log) {
    return IsTheLog(log.path, chosen);
  });
  // An empty path, from a cancelled dialog, passes through unchanged; callers stop on empty.
  if (path.isEmpty() || !isALog) return path;
  dialogs_.WarnExportFailed(this, QStringLiteral("No CSV file written: \"%1\" is a log of the "
                                                 "season, and a log is never replaced")
                                      .arg(path));
  // Empty, so the caller writes nothing, just as after a cancel.
  return {};
}

namespace {

// A failed export is told, naming the file and the reason; a cancelled one is not.
void WarnIfFailed(UserDialogs& dialogs, QWidget* window, const ExportResult& result) {
  if (result.outcome == ExportResult::Outcome::Failed)
    dialogs.WarnExportFailed(window, CsvExportMessage(result));
}

}  // namespace

void SeasonWindow::ExportSeasonCsv() {
  const QString path =
      ChooseExportPath(QStringLiteral("Export Season CSV"), QStringLiteral("season.csv"));
  if (path.isEmpty()) return;
  // A cancelled export leaves no file and tells nothing.
  ExportResult result;
  {
    // Held only within these braces, so the hold ends before any warning is shown.
    const SeasonDocument::FramesHeld held(*season_);  // the export's thread reads the logs
    const std::vector<SeasonLog>& logs = season_->Logs();
    // The lambda captures `result` by reference; it is read once this block ends.
    work_.Run(QStringLiteral("Exporting the season"), [&](const WorkProgress& progress) {
      result = WriteExport(QFile::encodeName(path).toStdString(), [&](const RowsWriter& write) {
        return WriteSeasonCsv(logs, write, progress);
      });
    });
  }
  WarnIfFailed(dialogs_, this, result);
}

void SeasonWindow::ExportTable() {
  const QString path =
      ChooseExportPath(QStringLiteral("Export Season Table"), QStringLiteral("season table.csv"));
  if (path.isEmpty()) return;
  // This is the sort proxy, so rows are written in the order and with the text the table shows.
  const QAbstractItemModel& shown = *table_->model();
  const auto row = [&shown, this](int r) {
    std::string line;
    for (int column = 0; column < shown.columnCount(); ++column) {
      if (table_->isColumnHidden(column)) continue;
      // `column > 0` puts a comma after an empty first cell too: cells "" and "12" give ",12", not
      // "12".
      if (!line.empty() || column > 0) line += ',';
      const QVariant text =
          r < 0 ? shown.headerData(column, Qt::Horizontal) : shown.data(shown.index(r, column));
      line += CsvField(text.toString().toStdString());
    }
    return line + "\r\n";
  };
  const ExportResult result =
      WriteExport(QFile::encodeName(path).toStdString(), [&](const RowsWriter& write) {
        // Row -1 writes the header from headerData, then each row follows; the first failed write
        // stops the loop, and WriteExport receives false.
        for (int r = -1; r < shown.rowCount(); ++r)
          if (!write(row(r))) return false;
        return true;
      });
  WarnIfFailed(dialogs_, this, result);
}

void SeasonWindow::BuildTable() {
  table_->setObjectName(QStringLiteral("SeasonTable"));
  table_->setAccessibleName(QStringLiteral("Logs"));
  // Tab leaves the table for the trend rather than walking its cells.
  table_->setTabKeyNavigation(false);
  sorted_->setSourceModel(model_);
  // Cells sort by the model's numbers, not their text, so sorting kLog ascending gives season
  // order.
  sorted_->setSortRole(SeasonTableModel::kSortRole);
  table_->setModel(sorted_);
  table_->setSortingEnabled(true);
  table_->sortByColumn(SeasonTableModel::kLog, Qt::AscendingOrder);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->verticalHeader()->hide();
  // Each row is the font's height plus 6 pixels.
  table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
  table_->setWordWrap(false);  // a long error is read whole in its tooltip
  table_->horizontalHeader()->setStretchLastSection(true);
  ShowTitle();
}

void SeasonWindow::ShowTitle() {
  setWindowTitle(QStringLiteral("Season of %1 logs").arg(season_->Logs().size()));
}

// The red and yellow columns while frames are counted against limits; every column but the note
// as wide as its contents.
void SeasonWindow::FitColumns() {
  // Shown only while the document counts limits; otherwise these columns stay hidden and are left
  // out of the table export.
  table_->setColumnHidden(SeasonTableModel::kRed, !season_->CountsLimits());
  table_->setColumnHidden(SeasonTableModel::kYellow, !season_->CountsLimits());
  // The note, last, keeps the room left: sized to its contents it would no longer stretch.
  for (int column = SeasonTableModel::kLog; column < SeasonTableModel::kNote; ++column)
    table_->resizeColumnToContents(column);
}

void SeasonWindow::ChooseChannel(std::size_t channel) {
  channel_ = channel;
  // Only when the index differs, so a call made from the box's own signal does not set it again
  // and loop.
  if (channels_->currentIndex() != static_cast<int>(channel))
    channels_->setCurrentIndex(static_cast<int>(channel));
  // The model takes the channel before FitColumns, so the widths fit the new channel's figures.
  model_->ChooseChannel(channel);
  FitColumns();
  trend_->ChooseChannel(channel);
  passTrend_->ChooseChannel(channel);
}

}  // namespace tolvane

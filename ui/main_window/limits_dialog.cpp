/*
 * Holds a grid of text fields, one per channel and bound. Show fills them from limits and Read
 * turns them back into limits, showing numbers with the user's decimal separator and reading them
 * with a point. accept stays open until Read succeeds, then keeps the result for Taken. Open… and
 * Clear refill the fields through Show, which also drops any earlier blame. A field that fails is
 * named in the problem label and through TellFieldProblem, and it takes focus with its text
 * selected.
 */
#include "limits_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "native_path.h"
#include "scan/csv_rows.h"
#include "scan/limits_file.h"
#include "ui/common/display_text.h"
#include "ui/common/focus_return.h"
#include "ui/common/spoken_notice.h"
#include "user_limits.h"
#include "wording/limits_message.h"

namespace tolvane {

namespace {

// Index i captions grid column i + 1 and names bound i in messages.
const std::array<QString, kBoundCount> kBoundCaptions = {
    QStringLiteral("Red low"), QStringLiteral("Yellow low"), QStringLiteral("Yellow high"),
    QStringLiteral("Red high")};

QString ChannelCaption(std::size_t channel) {
  return FromCodePage(ChannelWithUnit(Channels()[channel]));
}

}  // namespace

LimitsDialog::LimitsDialog(const Limits& limits, char decimalSeparator, Questions questions,
                           QWidget* parent)
    : QDialog(parent), separator_(decimalSeparator), questions_(std::move(questions)) {
  setWindowTitle(QStringLiteral("Limits"));
  auto* rules = new QLabel(
      QStringLiteral("A value below red low or above red high is red; else one below yellow low "
                     "or above yellow high is yellow. A value equal to a bound is within it; an "
                     "empty field is no bound.\nOK applies the limits and saves them in %1.")
          .arg(UserLimits::UserFilePath()),
      this);
  rules->setWordWrap(true);
  // Row 0 holds the bound captions and column 0 the channel captions, so field (channel, bound)
  // sits at row channel + 1, column bound + 1; for example channel 0, bound 3 is at row 1, column
  // 4.
  auto* grid = new QGridLayout;
  for (std::size_t bound = 0; bound < kBoundCount; ++bound)
    grid->addWidget(new QLabel(kBoundCaptions[bound], this), 0, static_cast<int>(bound) + 1);
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    const int row = static_cast<int>(channel) + 1;
    grid->addWidget(new QLabel(ChannelCaption(channel), this), row, 0);
    for (std::size_t bound = 0; bound < kBoundCount; ++bound) {
      auto* field = new QLineEdit(this);
      // The object name is the channel index, an underscore and the bound's key, so each field's
      // name is distinct.
      field->setObjectName(QStringLiteral("%1_%2").arg(channel).arg(
          QString::fromLatin1(kBoundKeys[bound].data(), kBoundKeys[bound].size())));
      // A field has no label of its own, so its accessible name joins the row and column captions.
      field->setAccessibleName(ChannelCaption(channel) + QStringLiteral(", ") +
                               kBoundCaptions[bound]);
      grid->addWidget(field, row, static_cast<int>(bound) + 1);
      fields_[channel][bound] = field;
    }
  }
  problem_ = new QLabel(this);
  problem_->setObjectName(QStringLiteral("LimitsProblem"));
  problem_->setWordWrap(true);
  problem_->setStyleSheet(QStringLiteral("color: #b00000"));
  notice_ = new SpokenNotice(this);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  QPushButton* open = buttons->addButton(QStringLiteral("&Open…"), QDialogButtonBox::ActionRole);
  QPushButton* clear = buttons->addButton(QStringLiteral("C&lear"), QDialogButtonBox::ResetRole);
  open->setObjectName(QStringLiteral("LimitsOpen"));
  clear->setObjectName(QStringLiteral("LimitsClear"));
  connect(buttons, &QDialogButtonBox::accepted, this, &LimitsDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &LimitsDialog::reject);
  connect(open, &QPushButton::clicked, this, &LimitsDialog::OpenFile);
  connect(clear, &QPushButton::clicked, this, &LimitsDialog::Clear);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rules);
  layout->addLayout(grid);
  layout->addWidget(problem_);
  layout->addWidget(buttons);
  // Runs last because Show ends by clearing problem_, which must exist by then.
  Show(limits);
}

void LimitsDialog::Show(const Limits& limits) {
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    for (std::size_t bound = 0; bound < kBoundCount; ++bound) {
      const std::optional<float>& value = limits[channel].bounds[bound];
      // CSV text uses a point, which is swapped for the user's separator; Read swaps it back. An
      // absent bound shows as an empty field.
      QString text = value ? QString::fromStdString(CsvValueText(*value)) : QString();
      fields_[channel][bound]->setText(text.replace(QLatin1Char('.'), QLatin1Char(separator_)));
    }
  }
  ClearProblem();
}

void LimitsDialog::ClearProblem() {
  problem_->clear();
  // Every field is cleared because any of them may carry an earlier blame.
  for (const auto& bounds : fields_)
    for (QLineEdit* field : bounds) field->setAccessibleDescription({});
}

void LimitsDialog::Blame(QLineEdit* field, const QString& problem) {
  // Clearing first means only one field is blamed at a time.
  ClearProblem();
  problem_->setText(problem);
  TellFieldProblem(field, problem, *notice_);
  field->setFocus();
  field->selectAll();
}

// The fields as limits, by the rules of a limits file; nothing, with the field to blame, when a
// field is not a number or a channel's bounds are out of order.
std::optional<Limits> LimitsDialog::Read() {
  // Every bound starts empty, so an empty field leaves its bound unset.
  Limits limits{};
  for (std::size_t channel = 0; channel < kChannelCount; ++channel) {
    for (std::size_t bound = 0; bound < kBoundCount; ++bound) {
      QLineEdit* field = fields_[channel][bound];
      // Trimming makes a field of spaces count as empty.
      QString text = field->text().trimmed();
      if (text.isEmpty()) continue;
      // With ',' as separator, "1,5" becomes "1.5" before parsing. replace changes text in place,
      // so the message below quotes field->text() as typed.
      const std::optional<float> value =
          BoundFromText(text.replace(QLatin1Char(separator_), QLatin1Char('.')).toStdString());
      if (!value) {
        Blame(field, QStringLiteral("%1, %2: \"%3\" is not a number %4.")
                         .arg(ChannelCaption(channel), kBoundCaptions[bound], field->text(),
                              QString::fromUtf8(kBoundRangeText.data(),
                                                static_cast<qsizetype>(kBoundRangeText.size()))));
        return std::nullopt;
      }
      limits[channel].bounds[bound] = value;
    }
    // Order is checked only after all four fields of a channel have parsed, so a bad number is
    // blamed before bad order. Channels are checked top to bottom, and the check stops at the
    // first failure.
    if (const auto outOfOrder = BoundOutOfOrder(limits[channel])) {
      const auto [bound, before] = *outOfOrder;
      // The bound that BoundOutOfOrder names is blamed, e.g. "Yellow low is below red low".
      Blame(Field(channel, bound),
            QStringLiteral("%1: %2 is below %3; the bounds go from red low to yellow low, "
                           "yellow high and red high.")
                .arg(ChannelCaption(channel), kBoundCaptions[static_cast<std::size_t>(bound)],
                     kBoundCaptions[static_cast<std::size_t>(before)].toLower()));
      return std::nullopt;
    }
  }
  return limits;
}

void LimitsDialog::accept() {
  // Read has already blamed and focused the field, so a failure just returns, leaving the dialog
  // open and taken_ unchanged.
  const std::optional<Limits> limits = Read();
  if (!limits) return;
  taken_ = *limits;
  QDialog::accept();
}

void LimitsDialog::OpenFile() {
  const FocusReturn focus;
  const std::string path = questions_.chooseFile(this);
  // An empty path means the choice was cancelled, and the fields stay as they are.
  if (path.empty()) return;
  const LimitsFileResult read = ReadLimitsFile(path);
  if (read.error) {
    // A refused file leaves the fields untouched; only the message is shown.
    questions_.warnRefused(this, DisplayPath(LimitsFileMessage(*read.error)));
    return;
  }
  // The fields are only filled here; nothing is applied until OK.
  Show(read.limits);
}

void LimitsDialog::Clear() {
  // A value-initialized Limits holds no bounds, so every field becomes empty and any blame is
  // cleared.
  Show(Limits{});
}

}  // namespace tolvane

#include "frame_view_access.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "limit_mark.h"
#include "ui/common/accessible_forms.h"
#include "ui/common/spoken_notice.h"

namespace tolvane {
namespace {

void SetDescription(QWidget* widget, const QString& text) {
  if (widget->accessibleDescription() != text) widget->setAccessibleDescription(text);
}

}  // namespace

FrameViewAccess::FrameViewAccess(const FrameViewControls& controls, QObject* parent)
    : QObject(parent),
      controls_(controls),
      notice_(new SpokenNotice(controls.frameSelector->window())) {
  NameFixedControls();
  DescribeBoxesWithTheirText();
}

void FrameViewAccess::NameFixedControls() {
  NameComboBox(controls_.frameSelector, QStringLiteral("Frame"));
  controls_.positionIndicator->setAccessibleName(QStringLiteral("Position"));
  controls_.pathBox->setAccessibleName(QStringLiteral("Log file"));
  controls_.rawFrameBox->setAccessibleName(QStringLiteral("Raw frame"));
  controls_.statusBox->setAccessibleName(QStringLiteral("Status bytes"));
  controls_.picture->setAccessibleName(QStringLiteral("Satellite picture"));
  controls_.picture->setAccessibleDescription(QStringLiteral("A photograph of the satellite"));
}

// The boxes outside the channel panel are described by what they show, as it changes.
void FrameViewAccess::DescribeBoxesWithTheirText() {
  for (QLineEdit* box : {controls_.positionIndicator, controls_.pathBox, controls_.rawFrameBox,
                         controls_.statusBox}) {
    connect(box, &QLineEdit::textChanged, box,
            [box](const QString& text) { SetDescription(box, text); });
  }
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    connect(controls_.valueBoxes[i], &QLineEdit::textChanged, this,
            [this, i] { DescribeChannel(i); });
    controls_.valueBoxes[i]->installEventFilter(this);
  }
}

// A line edit reached by Tab selects its text, which a screen reader speaks as a selection and
// again in part: a value box, read only, takes the focus as when clicked and is read once.
bool FrameViewAccess::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::FocusIn) return false;
  const auto* focus = static_cast<QFocusEvent*>(event);
  if (focus->reason() != Qt::TabFocusReason && focus->reason() != Qt::BacktabFocusReason &&
      focus->reason() != Qt::ShortcutFocusReason)
    return false;
  QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
  QCoreApplication::sendEvent(watched, &plain);
  return true;
}

void FrameViewAccess::NameChannels() {
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    const QString name = ChannelName(i);
    const QString unit = controls_.unitLabels[i]->text();
    controls_.channelButtons[i]->setAccessibleName(name);
    controls_.valueBoxes[i]->setAccessibleName(QStringLiteral("%1 in %2").arg(name, unit));
    DescribeChannel(i);
  }
}

// The fill alone tells the chosen box by a small difference of brightness: its text is bold too.
void FrameViewAccess::ChannelSelected(int channel) {
  selected_ = channel;
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    QFont font = controls_.valueBoxes[i]->font();
    font.setBold(static_cast<int>(i) == channel);
    controls_.valueBoxes[i]->setFont(font);
    DescribeChannel(i);
  }
  if (frame_ != 0) DescribeFrame();
}

void FrameViewAccess::SayNote(const QString& note) {
  notice_->Say(note);
}

// The frame shown first was announced while the log was being taken in: it is told again after
// the log's note, so that the last words heard are the frame's.
void FrameViewAccess::LogRead(const QString& note) {
  const bool frameShown = frame_ != 0 && controls_.frameSelector->count() > 0;
  notice_->Say(frameShown ? note + QStringLiteral("; ") + DescribeFrame() : note);
}

void FrameViewAccess::LimitsShown(const std::array<LimitState, kChannelCount>& states) {
  limitStates_ = states;
  for (std::size_t i = 0; i < kChannelCount; ++i) DescribeChannel(i);
}

void FrameViewAccess::DescribeChannel(std::size_t channel) {
  QString description = ValueWithUnit(channel);
  if (static_cast<int>(channel) == selected_) description += QStringLiteral(", plotted");
  if (IsOut(limitStates_[channel]))
    description += QStringLiteral(", ") + LimitStateText(limitStates_[channel]);
  SetDescription(controls_.valueBoxes[channel], description);
  SetDescription(controls_.channelButtons[channel], description);
}

QString FrameViewAccess::ChannelName(std::size_t channel) const {
  return controls_.nameLabels[channel]->text().trimmed();
}

QString FrameViewAccess::ValueWithUnit(std::size_t channel) const {
  const QString value = controls_.valueBoxes[channel]->text();
  if (value.isEmpty()) return QStringLiteral("no value");
  return value + QLatin1Char(' ') + controls_.unitLabels[channel]->text();
}

// The frame selector keeps the focus while the user moves through frames: it tells the frame
// in its description and announces it as a change of its value and as a spoken notice.
void FrameViewAccess::FrameShown(std::size_t frame) {
  frame_ = frame;
  const QString description = DescribeFrame();
  QAccessibleValueChangeEvent event(controls_.frameSelector, description);
  QAccessible::updateAccessibility(&event);
  notice_->Say(description);
}

// The frame's number, its place in the list and the chosen channel's value.
QString FrameViewAccess::DescribeFrame() {
  const QComboBox* selector = controls_.frameSelector;
  QString text = QStringLiteral("frame %1, %2 of %3")
                     .arg(frame_)
                     .arg(selector->currentIndex() + 1)
                     .arg(selector->count());
  if (selected_ >= 0) {
    const auto channel = static_cast<std::size_t>(selected_);
    text += QStringLiteral(", %1 %2").arg(ChannelName(channel), ValueWithUnit(channel));
    if (IsOut(limitStates_[channel]))
      text += QStringLiteral(", ") + LimitStateText(limitStates_[channel]);
  }
  text += OtherChannelsOutOfLimits();
  SetDescription(controls_.frameSelector, text);
  return text;
}

// Every channel but the plotted one that is out of limits in the frame shown, each after a
// semicolon: "; Battery 1 yellow, too low".
QString FrameViewAccess::OtherChannelsOutOfLimits() const {
  QString text;
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    if (static_cast<int>(i) == selected_ || !IsOut(limitStates_[i])) continue;
    text += QStringLiteral("; %1 %2").arg(ChannelName(i), BriefLimitStateText(limitStates_[i]));
  }
  return text;
}

void FrameViewAccess::ReturnToFrameSelector() {
  QWidget* window = controls_.frameSelector->window();
  const QWidget* active = QApplication::activeWindow();
  if (active != nullptr && active != window) return;
  window->activateWindow();
  controls_.frameSelector->setFocus(Qt::OtherFocusReason);
}

}  // namespace tolvane

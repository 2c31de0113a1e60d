/*
 * Labels a plot's key axis either as whole frame numbers or as UTC times, and offers the user that
 * choice in a group box. TimeTicker keeps the step it last chose so that its labels show
 * milliseconds only when ticks stand less than a second apart. KeyAxisChoice keeps the user's
 * choice of time apart from whether time is offered, so the choice returns when a log with times
 * comes back.
 */
#include "time_axis.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimeZone>
#include <cmath>

#include "row_series.h"

namespace tolvane {

double TimeTicker::getTickStep(const QCPRange& range) {
  // getTickLabel gets no step, so it is kept here for the labels that follow; a step of 0.5 gives
  // labels such as 12:00:00.500.
  step_ = QCPAxisTickerDateTime::getTickStep(range);
  return step_;
}

// Whole multiples of the step from 1970-01-01 00:00 UTC, not of the machine's local days.
QVector<double> TimeTicker::createTickVector(double tickStep, const QCPRange& range) {
  return QCPAxisTicker::createTickVector(tickStep, range);
}

QString TimeTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
  // Rounds to whole milliseconds, so 1.0004 s reads as 1000 ms rather than being cut short.
  const auto milliseconds = static_cast<qint64>(std::llround(tick * 1000));
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc());
  const QString clock =
      when.toString(step_ < 1 ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
  if (timesOfDay_) {
    // Days are counted from 1: a tick of 90000 s gives floor(90000 / 86400) + 1 = day 2.
    const auto day = static_cast<qint64>(std::floor(tick / 86'400)) + 1;
    return clock + QStringLiteral("\nday %1").arg(day);
  }
  return clock + QLatin1Char('\n') + when.toString(QStringLiteral("yyyy-MM-dd"));
}

void LabelKeyAxis(QCPAxis& axis, const FrameKeys& keys) {
  if (keys.AreTimes()) {
    LabelTimeAxis(axis, keys.AreTimesOfDay());
  } else {
    LabelFrameAxis(axis, QStringLiteral("frame"));
  }
}

void LabelTimeAxis(QCPAxis& axis, bool timesOfDay) {
  axis.setTicker(QSharedPointer<TimeTicker>::create(timesOfDay));
  axis.setLabel(timesOfDay ? QStringLiteral("time of day") : QStringLiteral("time"));
}

void LabelFrameAxis(QCPAxis& axis, const QString& label) {
  axis.setTicker(QSharedPointer<WholeRowTicker>::create());
  axis.setLabel(label);
  axis.setNumberFormat(QStringLiteral("f"));  // frame 1000000, not 1e+06
  axis.setNumberPrecision(0);
}

}  // namespace tolvane

namespace tolvane {

KeyAxisChoice::KeyAxisChoice(QWidget* parent)
    : QGroupBox(QStringLiteral("Horizontal axis"), parent),
      frames_(new QRadioButton(QStringLiteral("&Frames"), this)),
      time_(new QRadioButton(QStringLiteral("T&ime"), this)) {
  setObjectName(QStringLiteral("ChartAxis"));
  frames_->setObjectName(QStringLiteral("ChartAxisFrames"));
  time_->setObjectName(QStringLiteral("ChartAxisTime"));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(frames_);
  layout->addWidget(time_);
  frames_->setChecked(true);
  Offer(false);
  connect(time_, &QRadioButton::toggled, this, [this](bool on) {
    if (!time_->isEnabled()) return;  // taken away with the times, not the user's choice
    timeChosen_ = on;
    emit changed();
  });
}

void KeyAxisChoice::Offer(bool anyTime) {
  // Blocking time_'s signals keeps the checks made below from reaching the toggled handler, so
  // timeChosen_ keeps the user's choice even when frames are shown for want of times.
  const QSignalBlocker quiet(time_);
  time_->setEnabled(anyTime);
  time_->setToolTip(anyTime ? QString() : QStringLiteral("The log's lines give no time"));
  (timeChosen_ && anyTime ? time_ : frames_)->setChecked(true);
}

void KeyAxisChoice::Choose(bool time) {
  timeChosen_ = time;
  // Offering again with the current offer shows the new choice only while time is offered.
  Offer(time_->isEnabled());
}

bool KeyAxisChoice::TimeShown() const {
  return time_->isEnabled() && time_->isChecked();
}

}  // namespace tolvane

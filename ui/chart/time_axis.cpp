#include "time_axis.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimeZone>
#include <cmath>

#include "row_series.h"

namespace tolvane {

QString ShownTime(FrameTime time) {
  QString text = QString::fromStdString(TimeText(time));
  if (time.HasDate()) text[10] = u' ';  // "2026-11-28T14:12:24" reads as a date and a time
  if (time.Kind() == TimeKind::Utc) text.replace(text.size() - 1, 1, QStringLiteral(" UTC"));
  return text;
}

QString TimeSpanText(FrameTime first, FrameTime last) {
  const QString from = ShownTime(first);
  QString to = ShownTime(last);
  if (first.HasDate() && last.HasDate() && from.left(11) == to.left(11)) to.remove(0, 11);
  return from + QStringLiteral(" to ") + to;
}

double TimeTicker::getTickStep(const QCPRange& range) {
  step_ = QCPAxisTickerDateTime::getTickStep(range);
  return step_;
}

// Whole multiples of the step from 1970-01-01 00:00 UTC, not of the machine's local days.
QVector<double> TimeTicker::createTickVector(double tickStep, const QCPRange& range) {
  return QCPAxisTicker::createTickVector(tickStep, range);
}

QString TimeTicker::getTickLabel(double tick, const QLocale&, QChar, int) {
  const auto milliseconds = static_cast<qint64>(std::llround(tick * 1000));
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc());
  const QString clock =
      when.toString(step_ < 1 ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
  if (timesOfDay_) {
    const auto day = static_cast<qint64>(std::floor(tick / 86'400)) + 1;
    return clock + QStringLiteral("\nday %1").arg(day);
  }
  return clock + QLatin1Char('\n') + when.toString(QStringLiteral("yyyy-MM-dd"));
}

void LabelKeyAxis(QCPAxis& axis, const FrameKeys& keys) {
  if (keys.AreTimes()) {
    axis.setTicker(QSharedPointer<TimeTicker>::create(keys.AreTimesOfDay()));
    axis.setLabel(keys.AreTimesOfDay() ? QStringLiteral("time of day") : QStringLiteral("time"));
    return;
  }
  axis.setTicker(QSharedPointer<WholeRowTicker>::create());
  axis.setLabel(QStringLiteral("frame"));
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
  const QSignalBlocker quiet(time_);
  time_->setEnabled(anyTime);
  time_->setToolTip(anyTime ? QString() : QStringLiteral("The log's lines give no time"));
  (timeChosen_ && anyTime ? time_ : frames_)->setChecked(true);
}

bool KeyAxisChoice::TimeShown() const {
  return time_->isEnabled() && time_->isChecked();
}

}  // namespace tolvane

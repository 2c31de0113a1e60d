#pragma once

#include <qcustomplot.h>

#include <QGroupBox>
#include <QString>

#include "model/frame_views.h"

class QRadioButton;

namespace tolvane {

// Ticks of a time axis, whose keys are seconds since 1970 (FrameKeys::Times). They are read as
// UTC, so a station's time is labelled as written whatever the machine's zone, and stand at
// whole steps of UTC. Times of day alone are labelled with the day of the log they fall on,
// counted from 1.
class TimeTicker : public QCPAxisTickerDateTime {
 public:
  explicit TimeTicker(bool timesOfDay) : timesOfDay_(timesOfDay) {}

 protected:
  double getTickStep(const QCPRange& range) override;
  QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
  QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                       int precision) override;

 private:
  bool timesOfDay_;
  double step_ = 1;
};

// Labels `axis` for `keys`: frame numbers, or times.
void LabelKeyAxis(QCPAxis& axis, const FrameKeys& keys);
// Labels `axis` for times (FrameKeys::Times), or times of day alone.
void LabelTimeAxis(QCPAxis& axis, bool timesOfDay);
// Labels `axis` for frame numbers, named `label`.
void LabelFrameAxis(QCPAxis& axis, const QString& label);

}  // namespace tolvane

namespace tolvane {

// The chart window's choice of what its horizontal axis shows: "Frames", or "Time", which is
// offered only while the log has times.
class KeyAxisChoice : public QGroupBox {
  Q_OBJECT

 public:
  explicit KeyAxisChoice(QWidget* parent);

  // Offers "Time" when `anyTime`; the user's choice of it stands for the logs that have times.
  void Offer(bool anyTime);
  // Whether the axis shows times: chosen and offered.
  bool TimeShown() const;
  bool TimeChosen() const { return timeChosen_; }
  // Chooses times (or frames) as the user does, for the logs that have times.
  void Choose(bool time);

 signals:
  void changed();

 private:
  QRadioButton* frames_;
  QRadioButton* time_;
  bool timeChosen_ = false;
};

}  // namespace tolvane

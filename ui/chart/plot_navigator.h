#pragma once

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <optional>
#include <vector>

class QCPAxis;
class QCPRange;
class QCustomPlot;
class QMouseEvent;
class QRubberBand;
class QWheelEvent;

namespace tolvane {

// Moves the view of a plot whose rows stand at whole keys from 1 (the key axis is the plot's
// x axis), on the plot's own mouse and key events:
// - the wheel zooms the rows around the cursor; with Ctrl, the value axes around the cursor;
// - a left drag draws a box and zooms to it; a right or middle drag, or a left drag with Shift,
//   moves the view along both axes;
// - a double click or Home asks for the whole view (resetRequested): what that is, the plot's
//   owner knows. A double click's first click has been told as a click by then: clickTakenBack
//   says so.
// Clicks and the pointer's moves over the plotted area are told, and a right click asks for the
// context menu. The view never shows more than every row, nor fewer than kFewestRows rows.
class PlotNavigator : public QObject {
  Q_OBJECT

 public:
  explicit PlotNavigator(QCustomPlot& plot);

  // The axes that Ctrl + wheel, the box and a drag move along the values; at first the plot's
  // y axis.
  void SetValueAxes(std::vector<QCPAxis*> axes) { valueAxes_ = std::move(axes); }

  // Moves the rows in view, keeping how many, so that `row` stands in the middle.
  void CenterOn(double row);
  // Asks for the whole view, as a double click does.
  void Reset() { emit resetRequested(); }

  static constexpr double kFewestRows = 2;
  // Zoom per step of the wheel: a step forward shows this share of the range.
  static constexpr double kWheelZoom = 0.85;

 signals:
  // The pointer moved to `position` (the plot's pixels) within the plotted area.
  void hovered(QPointF position);
  // The pointer left the plotted area or the plot.
  void hoverEnded();
  // A left click without a drag at `position` within the plotted area.
  void clicked(QPointF position);
  // The click told last was the first of a double click: what it chose is taken back.
  void clickTakenBack();
  // A right click at `position`, or the keyboard's menu key.
  void menuRequested(QPoint position);
  void resetRequested();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum class Drag { None, Pending, Box, Pan };

  void Press(const QMouseEvent& press);
  void Move(const QMouseEvent& move);
  void Release(const QMouseEvent& release);
  void Wheel(const QWheelEvent& wheel);
  void TellHover(QPointF position);

  void PanBy(QPointF from, QPointF to);
  void ZoomToBox(const QRect& box);
  QRect BoxTo(QPoint corner) const;
  // The rows of `range` moved and sized to lie within every row, or as they are without rows.
  QCPRange WithinRows(const QCPRange& range) const;
  void SetRows(const QCPRange& range);
  void Replot();

  QCustomPlot& plot_;
  std::vector<QCPAxis*> valueAxes_;
  QRubberBand* band_;
  Drag drag_ = Drag::None;
  Qt::MouseButton dragButton_ = Qt::NoButton;
  bool pans_ = false;            // whether a pending drag moves the view, rather than drawing a box
  bool releaseClicked_ = false;  // whether the last release of the left button was a click
  QPoint pressedAt_;
  QPointF lastAt_;
};

}  // namespace tolvane

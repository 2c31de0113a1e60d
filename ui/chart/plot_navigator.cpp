/*
 * Takes over the mouse, wheel and Home key of a QCustomPlot through an event filter, and turns
 * them into row and value ranges or into signals for its owner. A press starts a pending drag;
 * moving past the drag distance makes it a pan (right, middle or Shift+left) or a zoom box (left),
 * and a release without such a move is a click or, with the right button, a menu request. Every
 * change of the row axis goes through SetRows, which keeps the range inside the plotted rows, and
 * each change asks for one queued replot.
 */
#include "plot_navigator.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <utility>

namespace tolvane {
namespace {

// A box narrower or lower than this zooms nothing along that axis: it was drawn along the other.
constexpr int kLeastBoxPixels = 4;

}  // namespace

PlotNavigator::PlotNavigator(QCustomPlot& plot)
    : QObject(&plot),
      plot_(plot),
      valueAxes_{plot.yAxis},
      band_(new QRubberBand(QRubberBand::Rectangle, &plot)) {
  // QCustomPlot's own dragging and zooming are turned off, so only this filter moves the axes.
  plot_.setInteractions({});
  plot_.setMouseTracking(true);
  plot_.setFocusPolicy(Qt::StrongFocus);  // Tab reaches it: Home, Left and Right need no mouse
  plot_.installEventFilter(this);
}

// Mouse and wheel events are consumed, so the plot never acts on them itself; Leave and other keys
// still reach it.
bool PlotNavigator::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &plot_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      Press(*static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseMove:
      Move(*static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseButtonRelease:
      Release(*static_cast<QMouseEvent*>(event));
      return true;
    case QEvent::MouseButtonDblClick:
      drag_ = Drag::None;
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return true;
      // The press and release before a double click already emitted clicked, so that choice is
      // taken back first; exchange clears the flag so it is taken back only once.
      if (std::exchange(releaseClicked_, false)) emit clickTakenBack();
      emit resetRequested();
      return true;
    case QEvent::Wheel:
      Wheel(*static_cast<QWheelEvent*>(event));
      return true;
    case QEvent::KeyPress:
      if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Home) return false;
      emit resetRequested();
      return true;
    case QEvent::ContextMenu:
      // A right click is told when the button comes up, unless it dragged.
      if (static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Mouse) {
        // A menu asked for from the keyboard has no pointer, so it opens at the middle of the axis
        // rect.
        emit menuRequested(plot_.axisRect()->rect().center());
      }
      return true;
    case QEvent::Leave:
      emit hoverEnded();
      return false;
    default:
      return false;
  }
}

void PlotNavigator::Press(const QMouseEvent& press) {
  // A second button pressed during a drag is ignored, and so is its release, since Release checks
  // dragButton_.
  if (drag_ != Drag::None) return;
  const Qt::MouseButton button = press.button();
  if (button != Qt::LeftButton && button != Qt::RightButton && button != Qt::MiddleButton) return;
  drag_ = Drag::Pending;
  dragButton_ = button;
  // Whether a drag pans or draws a box is settled at the press, so releasing Shift midway changes
  // nothing.
  pans_ = button != Qt::LeftButton || press.modifiers().testFlag(Qt::ShiftModifier);
  pressedAt_ = press.position().toPoint();
  lastAt_ = press.position();
}

void PlotNavigator::Move(const QMouseEvent& move) {
  const QPointF at = move.position();
  if (drag_ == Drag::Pending &&
      (at.toPoint() - pressedAt_).manhattanLength() >= QApplication::startDragDistance()) {
    drag_ = pans_ ? Drag::Pan : Drag::Box;
  }
  // The pan follows the step since the last move, not since the press, because lastAt_ is updated
  // on every move.
  if (drag_ == Drag::Pan) PanBy(lastAt_, at);
  if (drag_ == Drag::Box) {
    band_->setGeometry(BoxTo(at.toPoint()));
    band_->show();
  }
  lastAt_ = at;
  TellHover(at);
}

void PlotNavigator::Release(const QMouseEvent& release) {
  if (drag_ == Drag::None || release.button() != dragButton_) return;
  const Drag drag = drag_;
  drag_ = Drag::None;
  const QPointF at = release.position();
  // A click is a left press that never passed the drag distance and came up inside the axis rect.
  const bool click = dragButton_ == Qt::LeftButton && drag == Drag::Pending &&
                     plot_.axisRect()->rect().contains(at.toPoint());
  if (dragButton_ == Qt::LeftButton) releaseClicked_ = click;
  if (drag == Drag::Box) {
    band_->hide();
    ZoomToBox(BoxTo(at.toPoint()));
  } else if (click) {
    emit clicked(at);
  } else if (drag == Drag::Pending && dragButton_ == Qt::RightButton) {
    emit menuRequested(at.toPoint());
  }
}

void PlotNavigator::Wheel(const QWheelEvent& wheel) {
  // One wheel notch is 120, giving factor kWheelZoom; a finer device's 60 gives its square root.
  const double steps = wheel.angleDelta().y() / 120.0;
  if (steps == 0) return;
  const double factor = std::pow(kWheelZoom, steps);
  const QPointF at = wheel.position();
  if (wheel.modifiers().testFlag(Qt::ControlModifier)) {
    for (QCPAxis* axis : valueAxes_) axis->scaleRange(factor, axis->pixelToCoord(at.y()));
  } else {
    QCPRange rows = plot_.xAxis->range();
    const double center = plot_.xAxis->pixelToCoord(at.x());
    // The row under the pointer keeps its place: rows 0 to 100 with the pointer at 25 and factor
    // 0.5 become 12.5 to 62.5.
    rows =
        QCPRange(center + (rows.lower - center) * factor, center + (rows.upper - center) * factor);
    SetRows(rows);
  }
  Replot();
}

void PlotNavigator::TellHover(QPointF position) {
  if (plot_.axisRect()->rect().contains(position.toPoint())) {
    emit hovered(position);
  } else {
    emit hoverEnded();
  }
}

void PlotNavigator::PanBy(QPointF from, QPointF to) {
  const QCPRange rows = plot_.xAxis->range();
  // Dragging right gives a negative shift, so the content moves with the pointer.
  const double shift = plot_.xAxis->pixelToCoord(from.x()) - plot_.xAxis->pixelToCoord(to.x());
  SetRows(QCPRange(rows.lower + shift, rows.upper + shift));
  for (QCPAxis* axis : valueAxes_) {
    axis->moveRange(axis->pixelToCoord(from.y()) - axis->pixelToCoord(to.y()));
  }
  Replot();
}

void PlotNavigator::ZoomToBox(const QRect& box) {
  // A thin upright box zooms nothing; a flat one zooms only the rows.
  if (box.width() < kLeastBoxPixels) return;
  SetRows(QCPRange(plot_.xAxis->pixelToCoord(box.left()), plot_.xAxis->pixelToCoord(box.right())));
  if (box.height() >= kLeastBoxPixels) {
    for (QCPAxis* axis : valueAxes_) {
      // Pixel y grows downward, so the box's bottom is the lower value.
      axis->setRange(axis->pixelToCoord(box.bottom()), axis->pixelToCoord(box.top()));
    }
  }
  Replot();
}

QRect PlotNavigator::BoxTo(QPoint corner) const {
  // Normalized so a box can be drawn in any direction, then clipped to the axis rect.
  return QRect(pressedAt_, corner).normalized() & plot_.axisRect()->rect();
}

void PlotNavigator::CenterOn(double row) {
  const double half = plot_.xAxis->range().size() / 2;
  SetRows(QCPRange(row - half, row + half));
  Replot();
}

QCPRange PlotNavigator::WithinRows(const QCPRange& range) const {
  bool anyRows = false;
  QCPRange keys;
  for (QCPAbstractPlottable* plottable : plot_.xAxis->plottables()) {
    bool found = false;
    const QCPRange own = plottable->getKeyRange(found);
    if (!found) continue;
    keys = anyRows ? keys.expanded(own) : own;
    anyRows = true;
  }
  if (!anyRows) return range;
  // Half a row is added at each end. Keys 1 to 100 give 0.5 to 100.5; a range of 90 to 120 keeps
  // its size 30 and is pushed back to 70.5 to 100.5.
  const QCPRange all(keys.lower - 0.5, keys.upper + 0.5);
  const double size = std::clamp(range.size(), std::min(kFewestRows, all.size()), all.size());
  const double lower = std::clamp(range.center() - size / 2, all.lower, all.upper - size);
  return QCPRange(lower, lower + size);
}

void PlotNavigator::SetRows(const QCPRange& range) {
  plot_.xAxis->setRange(WithinRows(range));
}

void PlotNavigator::Replot() {
  // A queued replot folds several requests in one pass of the event loop into one redraw.
  plot_.replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace tolvane

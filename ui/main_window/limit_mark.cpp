/*
 * Draws the out-of-limits frame over a value box. The mark is a sibling of the box, laid on the
 * box's geometry, and passes mouse events and focus through. Show sets its state, visibility and
 * stacking, then repaints. paintEvent strokes a rectangle inset by half the pen width.
 */
#include "limit_mark.h"

#include <QPainter>

namespace tolvane {

namespace {
constexpr int kWidth = 3;
}  // namespace

// The parent is the box's parent rather than the box, so the mark is a sibling that raise() can
// lift above it; the geometry is copied only here.
LimitMark::LimitMark(QWidget* box) : QWidget(box->parentWidget()) {
  setObjectName(QStringLiteral("LimitMark_") + box->objectName());
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setGeometry(box->geometry());
  hide();
}

void LimitMark::Show(LimitState state) {
  // Any state that is not out is stored as Within, so Shown() returns Within or an out state.
  state_ = IsOut(state) ? state : LimitState::Within;
  setVisible(IsOut(state_));
  raise();
  update();
}

void LimitMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A pen is centred on its path; insetting by 1.5 px keeps all three pixels inside the widget.
  const QRectF inside =
      QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0);
  if (IsRed(state_)) {
    painter.setPen(QPen(RedLimitColour(), kWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.drawRect(inside);
    return;
  }
  // Yellow dashes on a deeper yellow, so that the frame shows against white and light yellow.
  painter.setPen(QPen(YellowLimitColour(), kWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  painter.drawRect(inside);
  QPen dashes(YellowLimitFill(), kWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
  dashes.setDashPattern({1.5, 1.5});
  painter.setPen(dashes);
  painter.drawRect(inside);
}

}  // namespace tolvane

/*
 * Chooses the colours, marks and words that tables use to show a value out of limits. MarkIcon
 * paints a small polygon into a double-density pixmap. LimitArrow and LimitDot build their icons
 * once, on first use, and hand out references to those statics. LimitCellData and LimitCountData
 * both go through OutOfLimitsLook, which answers one item-data role per call.
 */
#include "limit_colours.h"

#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>

namespace tolvane {
namespace {

// A mark of `shape`, filled for red, hollow for yellow.
QIcon MarkIcon(bool red, const QPolygonF& shape) {
  constexpr int kSize = 12;
  QPixmap mark(kSize * 2, kSize * 2);  // drawn at twice the size, for screens of high density
  // A ratio of 2 makes the 24-pixel pixmap count as 12 logical pixels, the space that the shapes'
  // coordinates (2 to 10) are drawn in.
  mark.setDevicePixelRatio(2);
  mark.fill(Qt::transparent);
  QPainter painter(&mark);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(red ? RedLimitColour() : YellowLimitColour(), 1.5));
  painter.setBrush(red ? QBrush(RedLimitColour()) : QBrush(Qt::NoBrush));
  painter.drawPolygon(shape);
  return QIcon(mark);
}

// An arrow up for too high, down for too low.
const QIcon& LimitArrow(LimitState state) {
  static const QPolygonF kUp({{6, 2}, {2, 10}, {10, 10}});
  static const QPolygonF kDown({{6, 10}, {2, 2}, {10, 2}});
  // Indexed by two bits, 2 for red and 1 for high. A red, too-high state takes arrows[3], the
  // filled up arrow.
  static const QIcon arrows[] = {MarkIcon(false, kDown), MarkIcon(false, kUp),
                                 MarkIcon(true, kDown), MarkIcon(true, kUp)};
  return arrows[(IsRed(state) ? 2 : 0) + (IsHigh(state) ? 1 : 0)];
}

const QIcon& LimitDot(bool red) {
  static const QPolygonF kDiamond({{6, 2}, {10, 6}, {6, 10}, {2, 6}});
  static const QIcon dots[] = {MarkIcon(false, kDiamond), MarkIcon(true, kDiamond)};
  return dots[red ? 1 : 0];
}

// A cell out of limits: bold in `colour`, with `mark` before its text and `words` as its tooltip
// and accessible description.
QVariant OutOfLimitsLook(const QColor& colour, const QIcon& mark, const QString& words, int role) {
  switch (role) {
    case Qt::ForegroundRole:
      return colour;
    case Qt::FontRole: {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    case Qt::DecorationRole:
      return mark;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
      return words;
    // Roles not handled here, the display text among them, get an empty QVariant.
    default:
      return {};
  }
}

}  // namespace

const QColor& RedLimitColour() {
  static const QColor colour(210, 0, 0);
  return colour;
}

// Deep enough for text on white at 4.5:1.
const QColor& YellowLimitColour() {
  static const QColor colour(160, 106, 0);
  return colour;
}

const QColor& YellowLimitFill() {
  static const QColor colour(255, 205, 0);
  return colour;
}

namespace {

QString StateText(LimitState state, const QString& afterColour) {
  // Red and high with " limit" reads "red limit, too high". With an empty suffix it reads "red,
  // too high".
  if (!IsOut(state)) return {};
  return QStringLiteral("%1%2, too %3")
      .arg(IsRed(state) ? QStringLiteral("red") : QStringLiteral("yellow"), afterColour,
           IsHigh(state) ? QStringLiteral("high") : QStringLiteral("low"));
}

}  // namespace

QString LimitStateText(LimitState state) {
  return StateText(state, QStringLiteral(" limit"));
}

QString BriefLimitStateText(LimitState state) {
  return StateText(state, QString());
}

QVariant LimitCellData(LimitState state, int role) {
  if (!IsOut(state)) return {};
  return OutOfLimitsLook(IsRed(state) ? RedLimitColour() : YellowLimitColour(), LimitArrow(state),
                         LimitStateText(state), role);
}

QVariant LimitCountData(bool red, std::size_t count, int role) {
  // A count of zero shows nothing, as a state within limits does. A count of 1 reads "1 frame out
  // of red limits", and 3 reads "3 frames out of yellow limits".
  if (count == 0) return {};
  return OutOfLimitsLook(red ? RedLimitColour() : YellowLimitColour(), LimitDot(red),
                         QStringLiteral("%1 %2 out of %3 limits")
                             .arg(count)
                             .arg(count == 1 ? QStringLiteral("frame") : QStringLiteral("frames"),
                                  red ? QStringLiteral("red") : QStringLiteral("yellow")),
                         role);
}

}  // namespace tolvane

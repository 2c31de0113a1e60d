#include "limit_colours.h"

namespace tolvane {

const QColor& RedLimitColour() {
  static const QColor colour(210, 0, 0);
  return colour;
}

const QColor& YellowLimitColour() {
  static const QColor colour(185, 125, 0);
  return colour;
}

const QColor& YellowLimitFill() {
  static const QColor colour(255, 205, 0);
  return colour;
}

QString LimitStateText(LimitState state) {
  if (!IsOut(state)) return {};
  return QStringLiteral("%1 limit, too %2")
      .arg(IsRed(state) ? QStringLiteral("red") : QStringLiteral("yellow"),
           IsHigh(state) ? QStringLiteral("high") : QStringLiteral("low"));
}

}  // namespace tolvane

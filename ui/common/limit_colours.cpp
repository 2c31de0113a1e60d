#include "limit_colours.h"

namespace tolvane {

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

}  // namespace tolvane

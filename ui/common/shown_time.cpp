/*
 * Formats a frame's time for the windows, and two times as a span that states a shared date once.
 */
#include "shown_time.h"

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
  // left(11) is the date with its trailing space, so an equal date is dropped from the last.
  if (first.HasDate() && last.HasDate() && from.left(11) == to.left(11)) to.remove(0, 11);
  return from + QStringLiteral(" to ") + to;
}

}  // namespace tolvane

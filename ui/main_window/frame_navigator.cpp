#include "frame_navigator.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QRegularExpression>
#include <algorithm>
#include <optional>

#include "log_document.h"
#include "model/frame_list.h"
#include "model/frame_time.h"
#include "ui/common/shown_time.h"

namespace tolvane {
namespace {

constexpr std::int64_t kHalfDay = FrameTime::kMicrosPerDay / 2;

bool IsTimeOfDay(FrameTime time) {
  return time.Kind() == TimeKind::TimeOfDay;
}

// Whether a frame's time is one of those a search compares: dated times in a log that has
// them, else times of day.
bool Compared(FrameTime time, bool dated) {
  return dated ? time.HasDate() : IsTimeOfDay(time);
}

bool HasDatedTime(const FrameStore& frames) {
  for (std::size_t frame = 1; frame <= frames.FrameCount(); ++frame) {
    if (frames.Time(frame).HasDate()) return true;
  }
  return false;
}

// The time of `shown`, or of the first frame with a time compared, to take a time of day on.
FrameTime ReferenceTime(const FrameStore& frames, std::size_t shown, bool dated) {
  if (shown >= 1 && shown <= frames.FrameCount() && Compared(frames.Time(shown), dated))
    return frames.Time(shown);
  for (std::size_t frame = 1; frame <= frames.FrameCount(); ++frame) {
    if (Compared(frames.Time(frame), dated)) return frames.Time(frame);
  }
  return {};
}

// A time of day alone is taken on the day of the reference time, or on the next day when it
// falls more than twelve hours before it, as a log's times of day count on over midnight.
std::int64_t OnTheDayOf(std::int64_t timeOfDay, FrameTime reference) {
  const std::int64_t micros = reference.Micros();
  const std::int64_t dayStart =
      micros -
      ((micros % FrameTime::kMicrosPerDay) + FrameTime::kMicrosPerDay) % FrameTime::kMicrosPerDay;
  const std::int64_t taken = dayStart + timeOfDay;
  return taken < micros - kHalfDay ? taken + FrameTime::kMicrosPerDay : taken;
}

QString NotATime(const QString& typed) {
  return QStringLiteral(
             "\"%1\" is not a time: type it as 2026-11-28 14:12:24, 2026/11/28 14:12:24, "
             "28.11.2026 14:12:24 or 14:12:24.")
      .arg(typed);
}

// People type a time to the minute: "14:12" and "2026-11-28 14:12" are read with seconds 0.
QByteArray WithSeconds(const QString& typed) {
  static const QRegularExpression kToTheMinute(QStringLiteral("(^|[\\sT])\\d{1,2}:\\d{2}$"));
  QByteArray bytes = typed.toLatin1();
  if (kToTheMinute.match(typed).hasMatch()) bytes += ":00";
  return bytes;
}

}  // namespace

FrameNavigator::FrameNavigator(QComboBox* selector, const LogDocument& document,
                               UserDialogs& dialogs, QWidget* window)
    : QObject(window),
      selector_(selector),
      document_(document),
      dialogs_(dialogs),
      window_(window),
      goToFrame_(new QAction(QStringLiteral("&Go to Frame…"), this)),
      goToTime_(new QAction(QStringLiteral("Go to &Time…"), this)) {
  goToFrame_->setObjectName(QStringLiteral("MenuGoToFrame"));
  goToFrame_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  connect(goToFrame_, &QAction::triggered, this, &FrameNavigator::GoToFrame);
  goToTime_->setObjectName(QStringLiteral("MenuGoToTime"));
  goToTime_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
  connect(goToTime_, &QAction::triggered, this, &FrameNavigator::GoToTime);
  connect(selector_->model(), &QAbstractItemModel::modelReset, this,
          &FrameNavigator::EnableForEntries);
  connect(selector_->model(), &QAbstractItemModel::rowsInserted, this,
          &FrameNavigator::EnableForEntries);
  EnableForEntries();
  selector_->installEventFilter(this);
}

bool FrameNavigator::eventFilter(QObject* watched, QEvent* event) {
  if (watched == selector_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::NoModifier &&
        (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
      MoveByATenth(key->key() == Qt::Key_PageUp ? -1 : 1);
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

void FrameNavigator::MoveByATenth(int direction) {
  const int count = selector_->count();
  if (count == 0) return;
  const int step = std::max(1, count / 10);
  const int from = std::max(0, selector_->currentIndex());
  selector_->setCurrentIndex(std::clamp(from + direction * step, 0, count - 1));
}

std::size_t FrameNavigator::ShownFrame() const {
  return static_cast<std::size_t>(std::max(0, selector_->currentIndex())) + 1;
}

// The dialog stays open until the answer leads to a frame, or the user cancels.
void FrameNavigator::GoToAnswer(const UserDialogs::FieldQuestion& question,
                                const std::function<FrameOrProblem(const QString&)>& frameOf) {
  std::optional<std::size_t> found;
  const auto check = [&frameOf, &found](const QString& typed) {
    const FrameOrProblem answer = frameOf(typed.trimmed());
    if (const auto* problem = std::get_if<QString>(&answer)) return *problem;
    found = std::get<std::size_t>(answer);
    return QString();
  };
  if (dialogs_.AskInField(window_, question, check).isEmpty() || !found) return;
  selector_->setCurrentIndex(static_cast<int>(EntryOfFrame(*found)));
}

void FrameNavigator::GoToFrame() {
  const auto last = static_cast<std::size_t>(selector_->count());
  GoToAnswer(
      {QStringLiteral("Go to Frame"), QStringLiteral("Frame number, 1 to %1:").arg(last),
       QString::number(ShownFrame()), QStringLiteral("GoToFrameDialog"),
       QStringLiteral("FrameNumber")},
      [last](const QString& typed) -> FrameOrProblem {
        bool isNumber = false;
        const qulonglong frame = typed.toULongLong(&isNumber);
        if (isNumber && frame >= 1 && frame <= last) return std::size_t{frame};
        return QStringLiteral("There is no frame \"%1\": this log's frames are numbered 1 to %2.")
            .arg(typed)
            .arg(last);
      });
}

// The first frame, in the log's order, whose time is at or after the time typed. A time of day
// alone is taken on the day of the frame shown. Dated times and times of day alone are not
// compared: in a log with dates, lines with a time of day alone are passed over.
void FrameNavigator::GoToTime() {
  const FrameStore& frames = document_.Frames();
  const bool dated = HasDatedTime(frames);
  const FrameTime reference = ReferenceTime(frames, ShownFrame(), dated);
  GoToAnswer({QStringLiteral("Go to Time"),
              QStringLiteral("Date and time, or time of day, of the frame to go to:"),
              QString::fromStdString(TimeText(
                  frames.Time(ShownFrame()).HasTime() ? frames.Time(ShownFrame()) : reference)),
              QStringLiteral("GoToTimeDialog"), QStringLiteral("FrameTime")},
             [&frames, dated, reference](const QString& typed) -> FrameOrProblem {
               const QByteArray bytes = WithSeconds(typed);
               const FrameTime time = ReadLineTime(std::string_view(bytes.data(), bytes.size()));
               if (!time.HasTime()) return NotATime(typed);
               if (time.HasDate() && !dated) {
                 return QStringLiteral(
                     "This log's times have no date: type a time of day, such as 14:12:24.");
               }
               const std::int64_t wanted =
                   IsTimeOfDay(time) ? OnTheDayOf(time.Micros(), reference) : time.Micros();
               TimeSpan span;
               for (std::size_t frame = 1; frame <= frames.FrameCount(); ++frame) {
                 const FrameTime own = frames.Time(frame);
                 if (!Compared(own, dated)) continue;
                 if (own.Micros() >= wanted) return frame;
                 span.Add(own);
               }
               return QStringLiteral("No frame has a time at or after %1: the latest is %2.")
                   .arg(typed, ShownTime(span.Last()));
             });
}

void FrameNavigator::EnableForEntries() {
  goToFrame_->setEnabled(selector_->count() > 0);
  goToTime_->setEnabled(selector_->count() > 0 && document_.Frames().TimedFrameCount() > 0);
}

}  // namespace tolvane

#include "frame_navigator.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <algorithm>
#include <optional>

#include "model/frame_list.h"
#include "user_dialogs.h"

namespace tolvane {

FrameNavigator::FrameNavigator(QComboBox* selector, UserDialogs& dialogs, QWidget* window)
    : QObject(window),
      selector_(selector),
      dialogs_(dialogs),
      window_(window),
      goToFrame_(new QAction(QStringLiteral("&Go to Frame…"), this)) {
  goToFrame_->setObjectName(QStringLiteral("MenuGoToFrame"));
  goToFrame_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  connect(goToFrame_, &QAction::triggered, this, &FrameNavigator::GoToFrame);
  connect(selector_->model(), &QAbstractItemModel::modelReset, this,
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

// The dialog starts from the frame shown and stays open until the user names a frame that
// exists, or cancels.
void FrameNavigator::GoToFrame() {
  const auto last = static_cast<qulonglong>(selector_->count());
  const auto frameOf = [last](const QString& typed) -> std::optional<qulonglong> {
    bool isNumber = false;
    const qulonglong frame = typed.trimmed().toULongLong(&isNumber);
    if (!isNumber || frame < 1 || frame > last) return std::nullopt;
    return frame;
  };
  const auto check = [&frameOf, last](const QString& typed) {
    if (frameOf(typed)) return QString();
    return QStringLiteral("There is no frame \"%1\": this log's frames are numbered 1 to %2.")
        .arg(typed.trimmed())
        .arg(last);
  };
  const auto shown = static_cast<qulonglong>(std::max(0, selector_->currentIndex())) + 1;
  const std::optional<qulonglong> frame =
      frameOf(dialogs_.AskFrameNumber(window_, shown, last, check));
  if (frame) selector_->setCurrentIndex(static_cast<int>(EntryOfFrame(*frame)));
}

void FrameNavigator::EnableForEntries() {
  goToFrame_->setEnabled(selector_->count() > 0);
}

}  // namespace tolvane

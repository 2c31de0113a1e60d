#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace tolvane {

class UserDialogs;

// What the window does with what is dropped on it.
struct DropActions {
  std::function<bool()> busy;  // nothing is opened while the window is busy
  std::function<void(const std::string& path)> openLog;
  std::function<void(const std::vector<std::string>& paths)> openSeason;
};

// Opens a log dropped anywhere on the window, as if it had been chosen in the Open dialog, and
// a folder, or several files dropped at once, as a season. Drags are refused while the window is
// busy, since nothing is opened then.
class LogDropTarget : public QObject {
 public:
  LogDropTarget(QWidget& window, DropActions actions, UserDialogs& dialogs);

 protected:
  bool eventFilter(QObject* target, QEvent* event) override;

 private:
  QWidget& window_;
  DropActions actions_;
  UserDialogs& dialogs_;
};

}  // namespace tolvane

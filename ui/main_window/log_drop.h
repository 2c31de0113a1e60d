#pragma once

#include <QObject>

namespace tolvane {

class Form1;
class UserDialogs;

// Opens a log dropped anywhere on the window, as if it had been chosen in the Open dialog, and
// several files dropped at once as a season (Form1::OpenSeason). Drags are refused while the
// window is busy, since nothing is opened then.
class LogDropTarget : public QObject {
 public:
  LogDropTarget(Form1& window, UserDialogs& dialogs);

 protected:
  bool eventFilter(QObject* target, QEvent* event) override;

 private:
  Form1& window_;
  UserDialogs& dialogs_;
};

}  // namespace tolvane

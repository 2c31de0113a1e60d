#pragma once

#include <QObject>

class QAction;
class QComboBox;
class QWidget;

namespace tolvane {

class UserDialogs;

// Moves through many frames from the keyboard. In the frame selector, Page Up and Page Down move
// by a tenth of the frames (at least one); the "Go to Frame…" command (Ctrl+G) asks for a frame
// number, starting from the frame shown, and selects that frame. Each move selects an entry of the
// selector as the user's own choice does, so the window's selection behaviour runs.
class FrameNavigator : public QObject {
  Q_OBJECT

 public:
  FrameNavigator(QComboBox* selector, UserDialogs& dialogs, QWidget* window);

  // The "Go to Frame…" command; it is enabled while the selector holds frames.
  QAction* GoToFrameAction() const { return goToFrame_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MoveByATenth(int direction);
  void GoToFrame();
  void EnableForEntries();

  QComboBox* selector_;
  UserDialogs& dialogs_;
  QWidget* window_;
  QAction* goToFrame_;
};

}  // namespace tolvane

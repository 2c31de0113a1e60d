#pragma once

#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <variant>

#include "ui/common/user_dialogs.h"

class QAction;
class QComboBox;
class QWidget;

namespace tolvane {

class LogDocument;

// Moves through many frames from the keyboard. In the frame selector, Page Up and Page Down move
// by a tenth of the frames (at least one); the "Go to Frame…" command (Ctrl+G) asks for a frame
// number, starting from the frame shown, and selects that frame; "Go to Time…" (Ctrl+T) asks
// for a time, starting from the frame shown's, and selects the first frame at or after it. Each
// move selects an entry of the selector as the user's own choice does, so the window's selection
// behaviour runs.
class FrameNavigator : public QObject {
  Q_OBJECT

 public:
  FrameNavigator(QComboBox* selector, const LogDocument& document, UserDialogs& dialogs,
                 QWidget* window);

  // The "Go to Frame…" command; it is enabled while the selector holds frames.
  QAction* GoToFrameAction() const { return goToFrame_; }
  // The "Go to Time…" command; it is enabled while frames with a time are held.
  QAction* GoToTimeAction() const { return goToTime_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void MoveByATenth(int direction);
  void GoToFrame();
  void GoToTime();
  // Asks `question` until `frameOf` finds a frame for the answer or the user cancels, and
  // selects that frame. `frameOf` gives the frame, or what is wrong with the answer.
  using FrameOrProblem = std::variant<std::size_t, QString>;
  void GoToAnswer(const UserDialogs::FieldQuestion& question,
                  const std::function<FrameOrProblem(const QString&)>& frameOf);
  std::size_t ShownFrame() const;
  void EnableForEntries();

  QComboBox* selector_;
  const LogDocument& document_;
  UserDialogs& dialogs_;
  QWidget* window_;
  QAction* goToFrame_;
  QAction* goToTime_;
};

}  // namespace tolvane

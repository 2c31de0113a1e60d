#pragma once

#include <QPointer>
#include <QWidget>

namespace tolvane {

// Gives the focus back, as it ends, to the control that had it as it began, when the focus was
// lost or left that control's window: a command that asks for a file and then works a while ends
// where it was given. Left alone, a closing file chooser activates its parent window (the main
// window, for a command of another window), or none at all.
class FocusReturn {
 public:
  FocusReturn();
  ~FocusReturn();
  FocusReturn(const FocusReturn&) = delete;
  FocusReturn& operator=(const FocusReturn&) = delete;

 private:
  QPointer<QWidget> control_;
};

}  // namespace tolvane

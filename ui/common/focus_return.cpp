#include "focus_return.h"

#include <QApplication>
#include <QTimer>

namespace tolvane {
namespace {

// The focus back on `control`, unless the command left it in the control's own window (an open
// gives it to the frame selector there, say).
void GiveBack(QWidget* control) {
  if (control == nullptr || !control->isVisible() || !control->isEnabled()) return;
  const QWidget* active = QApplication::activeWindow();
  const QWidget* focused = QApplication::focusWidget();
  if (active == control->window() && focused != nullptr && focused->window() == active) return;
  control->window()->activateWindow();
  control->setFocus(Qt::OtherFocusReason);
}

}  // namespace

FocusReturn::FocusReturn() : control_(QApplication::focusWidget()) {}

FocusReturn::~FocusReturn() {
  GiveBack(control_);
  // A window system may yet move the activation, as the chooser's window goes: once more when
  // that is done.
  if (!control_.isNull())
    QTimer::singleShot(0, control_, [control = control_] { GiveBack(control); });
}

}  // namespace tolvane

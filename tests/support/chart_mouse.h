#pragma once

#include <QCoreApplication>
#include <QPoint>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace tolvane::testing {

// Turns the mouse wheel over `widget` at `at` by `steps` notches (forward is positive), as a
// mouse sends it.
inline void TurnWheel(QWidget* widget, QPoint at, int steps, Qt::KeyboardModifiers modifiers = {}) {
  QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                    modifiers, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(widget, &wheel);
}

// Moves the pointer, no button pressed, to `at` in `widget`, as the window system tells it to the
// widget's window (QTest::mouseMove on a widget moves the cursor instead, and the offscreen
// screen gives that move to whichever window it finds there first).
inline void MovePointer(QWidget* widget, QPoint at) {
  QWidget* window = widget->window();
  QTest::mouseMove(window->windowHandle(), widget->mapTo(window, at));
}

}  // namespace tolvane::testing

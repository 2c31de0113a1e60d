/*
 * Moves keyboard focus around a fixed ring of widgets. The constructor installs the chain as event
 * filter on each widget, and eventFilter takes Tab and Shift+Tab away from Qt to focus the next or
 * previous widget in the list.
 */
#include "tab_chain.h"

#include <QKeyEvent>
#include <QWidget>
#include <algorithm>

namespace tolvane {

TabChain::TabChain(std::vector<QWidget*> widgets, QObject* parent)
    : QObject(parent), widgets_(widgets.begin(), widgets.end()) {
  for (QWidget* widget : widgets) widget->installEventFilter(this);
}

bool TabChain::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
  const auto here = std::find(widgets_.begin(), widgets_.end(), watched);
  if (here == widgets_.end()) return false;
  const auto count = static_cast<std::ptrdiff_t>(widgets_.size());
  // Backtab steps by count - 1 rather than -1 so the modulo stays non-negative: with 4 widgets,
  // from index 0 it gives (0 + 3) % 4 = 3, the last.
  const std::ptrdiff_t step = key == Qt::Key_Tab ? 1 : count - 1;
  QWidget* next = widgets_[static_cast<std::size_t>((here - widgets_.begin() + step) % count)];
  // A widget destroyed since is read as null through its QPointer, and the key is then left to Qt.
  if (next == nullptr) return false;
  next->setFocus(key == Qt::Key_Tab ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

}  // namespace tolvane

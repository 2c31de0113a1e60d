#pragma once

#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace tolvane {

// Tab and Shift+Tab move the focus along `widgets` in their order, round from the last to the
// first. Every widget of the chain is a stop, also each button of an exclusive group, which Qt
// alone would pass as one stop.
class TabChain : public QObject {
 public:
  TabChain(std::vector<QWidget*> widgets, QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QPointer<QWidget>> widgets_;
};

}  // namespace tolvane

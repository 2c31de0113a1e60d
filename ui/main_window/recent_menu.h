#pragma once

#include <QMenu>

#include "log_drop.h"

namespace tolvane {

// File > Open Recent: the logs and seasons opened lately, newest first, opened again as the
// window opens them (DropActions). One whose file or folder is gone is shown as missing and
// cannot be chosen; Remove Missing takes such entries away, Clear List all of them.
class RecentMenu : public QMenu {
 public:
  RecentMenu(DropActions actions, QWidget* parent);

 private:
  void Fill();

  DropActions actions_;
};

}  // namespace tolvane

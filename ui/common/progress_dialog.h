#pragma once

#include <QString>

class QProgressDialog;
class QWidget;

namespace tolvane {

// The dialog that shows how far long work has come, saying what is done in `label`, with Cancel
// and the title of `window`. It is wide enough to show its title, its text and its percentage
// whole.
QProgressDialog* MakeProgressDialog(QWidget* window, const QString& label, int steps);

}  // namespace tolvane

#pragma once

#include <QString>

class QComboBox;
class QWidget;

namespace tolvane {

// What a control is to screen readers, where Qt's own accessibility tells it otherwise.

// Names a combo box by `name`, with its entry as its value ("Frame, combo box, 20"). Left alone,
// Qt's bridge names a combo box by its entry, so that its name changes with every choice and what
// it is for is never heard.
void NameComboBox(QComboBox* box, const QString& name);

// A window of the program's own that is a plain widget: told as a window (Qt tells it as a
// filler), named by its title.
void ShowAsWindow(QWidget* window);

// A control that opens a link with Enter: told as a link, whose action presses Enter on it.
void ShowAsLink(QWidget* control);

}  // namespace tolvane

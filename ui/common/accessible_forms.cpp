#include "accessible_forms.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>

namespace tolvane {
namespace {

// Which form a control takes, kept on the control for the factory.
constexpr char kFormProperty[] = "tolvaneAccessibleForm";
enum class Form { None, NamedComboBox, Window, Link };

Form FormOf(const QObject* object) {
  return static_cast<Form>(object->property(kFormProperty).toInt());
}

// A combo box with its accessible name, its entry as its value, its list as its one child, and
// the action that opens the list. Its entry is its text as well: Orca reads a combo box's value
// from its selected item or else from its text, and this Qt's bridge offers no selection.
class NamedComboBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit NamedComboBoxAccessible(QComboBox* box)
      : QAccessibleWidget(box, QAccessible::ComboBox) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return Box()->currentText();
    return QAccessibleWidget::text(kind);
  }
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(Box()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() == Box()->view() ? 0 : -1;
  }
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) Box()->showPopup();
  }

  // The entry as a text that cannot be edited, selected or pointed into.
  QString text(int startOffset, int endOffset) const override {
    return Box()->currentText().mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(Box()->currentText().size()); }
  void selection(int, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    return {};
  }

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

// A link whose press is the Enter key on it, as the keyboard user opens it.
class LinkAccessible : public QAccessibleWidget {
 public:
  explicit LinkAccessible(QWidget* control) : QAccessibleWidget(control, QAccessible::Link) {}

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& action) override {
    if (action != pressAction()) return;
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(widget(), &enter);
  }
};

QAccessibleInterface* FormFactory(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  switch (FormOf(object)) {
    case Form::NamedComboBox:
      return new NamedComboBoxAccessible(static_cast<QComboBox*>(widget));
    case Form::Window:
      return new QAccessibleWidget(widget, QAccessible::Window);
    case Form::Link:
      return new LinkAccessible(widget);
    case Form::None:
      break;
  }
  return nullptr;
}

void SetForm(QWidget* control, Form form) {
  static const bool installed = (QAccessible::installFactory(FormFactory), true);
  (void)installed;
  control->setProperty(kFormProperty, static_cast<int>(form));
  // Qt keeps the form a control was first given, which a label's or a combo box's construction
  // may already have asked for: the kept one goes, and the next question gets this form.
  if (QAccessibleInterface* kept = QAccessible::queryAccessibleInterface(control))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(kept));
}

}  // namespace

void NameComboBox(QComboBox* box, const QString& name) {
  SetForm(box, Form::NamedComboBox);
  box->setAccessibleName(name);
}

void ShowAsWindow(QWidget* window) {
  SetForm(window, Form::Window);
}

void ShowAsLink(QWidget* control) {
  SetForm(control, Form::Link);
}

}  // namespace tolvane

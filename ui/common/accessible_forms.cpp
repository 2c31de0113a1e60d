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
// the action that opens the list.
class NamedComboBoxAccessible : public QAccessibleWidget {
 public:
  explicit NamedComboBoxAccessible(QComboBox* box)
      : QAccessibleWidget(box, QAccessible::ComboBox) {}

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

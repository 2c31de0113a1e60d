/*
 * Lets screen readers speak a QObject's text. A factory, installed once, gives each SpokenNotice a
 * notification interface named by its current text, and Say raises an ObjectShow event so the
 * reader reads it. TellFieldProblem also keeps the problem as the field's description.
 */
#include "spoken_notice.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QWidget>

namespace tolvane {
namespace {

// The notice as assistive technology sees it: a notification named by its text, with no
// place on screen and no children.
class NoticeAccessible : public QAccessibleObject {
 public:
  explicit NoticeAccessible(SpokenNotice* notice) : QAccessibleObject(notice), notice_(notice) {}

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(notice_->parent());
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? notice_->Text() : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }

 private:
  SpokenNotice* notice_;
};

QAccessibleInterface* NoticeAsNotification(const QString& className, QObject* object) {
  // Qt offers objects to the factory by class name; anything but a SpokenNotice gets nullptr and
  // is left to Qt's other interfaces.
  if (className != QLatin1String("tolvane::SpokenNotice")) return nullptr;
  return new NoticeAccessible(static_cast<SpokenNotice*>(object));
}

}  // namespace

SpokenNotice::SpokenNotice(QObject* parent) : QObject(parent) {
  // The static's initializer installs the factory once per process, however many notices are made.
  static const bool installed = (QAccessible::installFactory(NoticeAsNotification), true);
  (void)installed;
}

void SpokenNotice::Say(const QString& text) {
  // Set before the event, since the reader asks for the name when it handles the event.
  text_ = text;
  QAccessibleEvent shown(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

void TellFieldProblem(QWidget* field, const QString& problem, SpokenNotice& notice) {
  field->setAccessibleDescription(problem);
  notice.Say(problem);
}

}  // namespace tolvane

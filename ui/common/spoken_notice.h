#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace tolvane {

// A line that screen readers speak at once, wherever the focus is: each notice appears to them
// as a notification shown anew. Screen readers that do not speak changes of a focused
// control's description (Orca with this Qt's accessibility bridge) still speak these.
class SpokenNotice : public QObject {
  Q_OBJECT

 public:
  explicit SpokenNotice(QObject* parent);

  void Say(const QString& text);
  const QString& Text() const { return text_; }

 private:
  QString text_;
};

// What is wrong with a field's text, tied to the field for screen readers (its description) and
// spoken at once by `notice`.
void TellFieldProblem(QWidget* field, const QString& problem, SpokenNotice& notice);

}  // namespace tolvane

#include "chart_focus.h"

#include <qcustomplot.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QPainter>

namespace tolvane {
namespace {

// A dashed frame over a widget while it has the focus: drawn on top of what the widget draws,
// and passing every mouse event on to it.
class FocusFrame : public QWidget {
 public:
  explicit FocusFrame(QWidget& shown) : QWidget(&shown), shown_(shown) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    shown_.installEventFilter(this);
    hide();
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
        event->type() == QEvent::Resize) {
      setGeometry(shown_.rect());
      setVisible(shown_.hasFocus());
      raise();
    }
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 2, Qt::DashLine));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }

 private:
  QWidget& shown_;
};

QAccessibleInterface* PlotAsChart(const QString& className, QObject* object) {
  if (className != QLatin1String("QCustomPlot") || !object->isWidgetType()) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Chart);
}

}  // namespace

void ShowAsFocusableChart(QCustomPlot& plot) {
  static const bool chartRole = (QAccessible::installFactory(PlotAsChart), true);
  (void)chartRole;
  new FocusFrame(plot);
}

// Opaque, so that the line stands out from white at better than 3:1.
QPen MarkedFramePen() {
  return QPen(QColor(200, 0, 0), 1);
}

}  // namespace tolvane

#include "info_window.h"

#include <QAction>
#include <QCursor>
#include <QFont>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>

#include <functional>
#include <utility>

#include "contact_links.h"
#include "model/program_info.h"
#include "ui/common/accessible_forms.h"
#include "ui/common/form_style.h"
#include "ui/common/program_identity.h"

namespace tolvane {
namespace {

// The window's inner area. The controls reach 406 x 177, so the figure is the client area with
// the same margins the controls keep; title bar and border come on top, as the desktop draws them.
constexpr QSize kClientSize(414, 181);

// A label that acts on a left click released over it, like a hyperlink, and on Enter or Space
// while it has the focus, which Tab gives it and a dashed frame shows.
class LinkLabel : public QLabel {
 public:
  LinkLabel(const QString& text, std::function<void()> onClick, QWidget* parent)
      : QLabel(text, parent), onClick_(std::move(onClick)) {
    setFocusPolicy(Qt::StrongFocus);
    ShowAsLink(this);
    setAccessibleName(text);
    setAccessibleDescription(QStringLiteral("Enter opens it"));
    QPalette blue = palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    setPalette(blue);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      onClick_();
    QLabel::mouseReleaseEvent(event);
  }
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
      onClick_();
      return;
    }
    QLabel::keyPressEvent(event);
  }
  void paintEvent(QPaintEvent* event) override {
    QLabel::paintEvent(event);
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  std::function<void()> onClick_;
};

QLabel* PlaceLabel(QLabel* label, const char* name, QRect geometry) {
  label->setObjectName(QLatin1String(name));
  label->setGeometry(geometry);
  return label;
}

QLabel* AddLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  return PlaceLabel(new QLabel(text, parent), name, geometry);
}

QLabel* AddLink(QWidget* parent, const char* name, const QString& text,
                std::function<void()> onClick, QRect geometry) {
  return PlaceLabel(new LinkLabel(text, std::move(onClick), parent), name, geometry);
}

// Places the window's inner area in the middle of the screen the user is working on.
void CentreOnScreen(QWidget& window) {
  const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  window.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(),
                                         screen->availableGeometry()));
}

// The author's credit, as the report's title line ends with it ("by the" and the author), on two
// lines: "Written by the", then the author.
std::pair<QString, QString> CreditLines() {
  const QString credit = QString::fromUtf8(kAuthorCredit);
  const qsizetype authorStart = credit.indexOf(u' ', credit.indexOf(u' ') + 1) + 1;
  return {QStringLiteral("Written ") + credit.left(authorStart - 1), credit.mid(authorStart)};
}

}  // namespace

QString VersionLine() {
  return QStringLiteral("Version ") + QStringLiteral("1.0 beta") + QStringLiteral("    (") +
         QStringLiteral("30.01.2007") + QStringLiteral(")");
}

Form2::Form2() {
  setObjectName(QStringLiteral("Form2"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setWindowTitle(QStringLiteral(" Info"));
  setAccessibleName(windowTitle().trimmed());  // the caption's spaces are not read
  setWindowIcon(ProgramIcon());
  setFont(FormFont(8.25));
  setFixedSize(kClientSize);

  // Positions as laid out for "MS Sans Serif". The credit, version and link labels are wider,
  // and the links stand 8 px further right, so that the wider stand-in fonts show every text
  // whole; everything still keeps clear of the picture.
  QLabel* title = AddLabel(this, "Label1", QString::fromUtf8(kProgramTitle), {8, 8, 385, 25});
  title->setFont(FormFont(13.5, QFont::Bold));
  const auto [creditLead, author] = CreditLines();
  AddLabel(this, "CreditLine1", creditLead, {8, 40, 201, 17});
  AddLabel(this, "CreditLine2", author, {8, 64, 201, 17})->setFont(FormFont(8.25, QFont::Bold));

  auto* frame = new QGroupBox(this);
  frame->setObjectName(QStringLiteral("Frame1"));
  frame->setGeometry(8, 88, 201, 41);
  AddLabel(frame, "Label2", VersionLine(), {8, 16, 185, 17})->setAlignment(Qt::AlignCenter);

  const QString home = QString::fromUtf16(kHomePageAddress);
  const QString mail = QString::fromUtf16(kMailAddress);
  AddLabel(this, "Label6", QStringLiteral("Homepage:"), {8, 136, 64, 17});
  QLabel* homeLink =
      AddLink(this, "Label4", home, [home] { OpenWebLink(home); }, {80, 136, 129, 17});
  AddLabel(this, "Label7", QStringLiteral("e-mail:"), {8, 160, 41, 17});
  AddLink(this, "Label5", mail, [mail] { OpenMailLink(mail); }, {80, 160, 129, 17});

  const QSize pictureSize(190, 126);
  QLabel* picture = AddLabel(this, "Picture1", QString(), {QPoint(216, 40), pictureSize});
  picture->setPixmap(SatellitePicture(pictureSize, devicePixelRatioF(), Qt::transparent));
  picture->setAccessibleName(QStringLiteral("Satellite picture"));

  homeLink->setFocus();  // the window opens with its first link ready for Enter
  auto* close = new QAction(this);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  connect(close, &QAction::triggered, this, &QWidget::close);
  addAction(close);
}

Form2* ShowInfoWindow() {
  static QPointer<Form2> window;
  if (!window) {
    window = new Form2;
    CentreOnScreen(*window);
  }
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

}  // namespace tolvane

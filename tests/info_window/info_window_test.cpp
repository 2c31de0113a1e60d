/*
 * Tests of the Info window that ShowInfoWindow opens, a Form2 found among the top-level widgets
 * and checked through its labels' object names. Each test reads the labels' texts, fonts and
 * places, and checks the window's size and position, that only one window is open at a time, and
 * how links act on mouse, keyboard and screen-reader presses. A RecordingOpener lives while links
 * are pressed, so the texts handed to the desktop are recorded rather than opened. The fixture's
 * TearDown closes every visible Info window and waits for its deletion, so each test starts from
 * none.
 */
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include "recording_opener.h"
#include "ui/info_window/info_window.h"

namespace tolvane {
namespace {

// Only visible windows count, so a closed window that is still waiting for deletion is not taken
// as open.
QList<Form2*> OpenInfoWindows() {
  QList<Form2*> open;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* form = dynamic_cast<Form2*>(widget); form && form->isVisible()) open.append(form);
  return open;
}

// The QPointer goes null once the window is destroyed; qWaitFor runs the event loop until then, so
// a deferred deletion can take place, and returns false if it never happens within its timeout.
bool CloseAndWaitForDeletion(Form2* window) {
  QPointer<Form2> watched(window);
  window->close();
  return QTest::qWaitFor([&] { return watched.isNull(); });
}

// A missing label is reported with its object name, and the null pointer is still returned.
QLabel* Label(QWidget* window, const char* name) {
  auto* label = window->findChild<QLabel*>(QLatin1String(name));
  EXPECT_NE(label, nullptr) << name;
  return label;
}

// Each test starts and ends with no Info window open.
class InfoWindowTest : public testing::Test {
 protected:
  // Without this, a window left open by one test would be raised by the next test's
  // ShowInfoWindow, and that test would not start from none.
  void TearDown() override {
    for (Form2* window : OpenInfoWindows()) EXPECT_TRUE(CloseAndWaitForDeletion(window));
  }
};

TEST_F(InfoWindowTest, ShowsTheTitleTheCreditAndTheVersionLine) {
  EXPECT_EQ(VersionLine(), QStringLiteral("Version 1.0 beta    (30.01.2007)"));
  Form2* window = ShowInfoWindow();
  EXPECT_EQ(Label(window, "Label1")->text(), QStringLiteral("Tolvane-1 Telemetry Decoder"));
  EXPECT_EQ(Label(window, "CreditLine1")->text(), QStringLiteral("Written by the"));
  EXPECT_EQ(Label(window, "CreditLine2")->text(), QStringLiteral("Tolvane-1 ground-station team"));
  EXPECT_TRUE(Label(window, "CreditLine2")->font().bold());
  EXPECT_EQ(Label(window, "Label2")->text(), VersionLine());
}

TEST_F(InfoWindowTest, IsAFixedOwnerlessWindowCentredOnTheScreen) {
  Form2* window = ShowInfoWindow();
  EXPECT_EQ(window->windowTitle(), QStringLiteral(" Info"));
  EXPECT_EQ(window->parentWidget(), nullptr);
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(window->minimumSize(), QSize(414, 181));
  EXPECT_EQ(window->maximumSize(), QSize(414, 181));
  EXPECT_FALSE(window->windowFlags() &
               (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_FALSE(window->windowIcon().pixmap(32).isNull());
  // A tolerance of 2 in Manhattan length lets an odd difference of sizes round by one pixel on
  // each axis.
  const QPoint offCentre =
      window->geometry().center() - window->screen()->availableGeometry().center();
  EXPECT_LE(offCentre.manhattanLength(), 2);
}

TEST_F(InfoWindowTest, ShowingAgainRaisesTheSameWindow) {
  Form2* first = ShowInfoWindow();
  // A second call returns the window already open instead of making another.
  EXPECT_EQ(ShowInfoWindow(), first);
  EXPECT_EQ(OpenInfoWindows(), QList<Form2*>{first});
}

TEST_F(InfoWindowTest, ClosingDeletesTheWindowAndShowingCreatesANewOne) {
  ASSERT_TRUE(CloseAndWaitForDeletion(ShowInfoWindow()));
  EXPECT_TRUE(OpenInfoWindows().isEmpty());

  Form2* again = ShowInfoWindow();
  EXPECT_TRUE(again->isVisible());
  EXPECT_EQ(OpenInfoWindows(), QList<Form2*>{again});
}

TEST_F(InfoWindowTest, ClickingALinkHandsItsExactTextToTheDesktop) {
  Form2* window = ShowInfoWindow();
  // The clicks are sent only once the window is exposed; the right click then checks that only
  // left clicks hand over a link.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  RecordingOpener opener;

  QTest::mouseClick(Label(window, "Label4"), Qt::LeftButton);
  QTest::mouseClick(Label(window, "Label5"), Qt::LeftButton);
  QTest::mouseClick(Label(window, "Label5"), Qt::RightButton);  // not a link click

  EXPECT_EQ(opener.Handed(), (QStringList{QStringLiteral("https://example.org/"),
                                          QStringLiteral("mailto:station@example.org")}));
}

// At the keyboard: the window opens with the first link focused, Tab goes to the other, Enter
// opens the focused one, and Escape closes the window.
TEST_F(InfoWindowTest, LinksTakeTheFocusAndOpenWithEnterAndEscapeCloses) {
  // A QPointer is used because Escape deletes the window, and a plain pointer would be left
  // dangling.
  QPointer<Form2> window = ShowInfoWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  RecordingOpener opener;
  EXPECT_EQ(QApplication::focusWidget(), Label(window, "Label4"));
  EXPECT_EQ(Label(window, "Label4")->accessibleName(), QStringLiteral("https://example.org/"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Label(window, "Label5"));
  // Key_Enter is the keypad key; together with Key_Return above, both Enter keys are tested.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
  EXPECT_EQ(opener.Handed(), (QStringList{QStringLiteral("https://example.org/"),
                                          QStringLiteral("mailto:station@example.org")}));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
}

// Screen readers are told the links as links, which their press opens, and the window's name
// without the spaces its caption starts with.
TEST_F(InfoWindowTest, LinksAreToldAsLinksAndTheTitleTrimmed) {
  Form2* window = ShowInfoWindow();
  RecordingOpener opener;
  for (const char* name : {"Label4", "Label5"}) {
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(Label(window, name));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->role(), QAccessible::Link) << name;
    EXPECT_EQ(link->text(QAccessible::Name), Label(window, name)->text()) << name;
    // The accessible press action must hand over the same text as a mouse click.
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  }
  EXPECT_EQ(opener.Handed(), (QStringList{QStringLiteral("https://example.org/"),
                                          QStringLiteral("mailto:station@example.org")}));
  EXPECT_EQ(window->windowTitle(), " Info");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window)->text(QAccessible::Name), "Info");
}

TEST_F(InfoWindowTest, LinksShowTheirAddressesInUnderlinedBlue) {
  Form2* window = ShowInfoWindow();
  for (const auto& [name, address] :
       {std::pair{"Label4", kHomePageAddress}, std::pair{"Label5", kMailAddress}}) {
    QLabel* link = Label(window, name);
    EXPECT_EQ(link->text(), QString::fromUtf16(address));
    EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    EXPECT_TRUE(link->font().underline());
  }
}

// Fonts differ between desktops: whatever font stands in, every text must show whole and keep
// clear of the picture.
TEST_F(InfoWindowTest, EveryTextFitsItsLabelAndStaysOffThePicture) {
  Form2* window = ShowInfoWindow();
  const QRect picture = Label(window, "Picture1")->geometry();
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (label->text().isEmpty()) continue;
    SCOPED_TRACE(label->objectName().toStdString());
    // Flag 0 measures the text as laid out on its own lines, so its full width and height are
    // compared with the label's size.
    const QSize needed = label->fontMetrics().size(0, label->text());
    EXPECT_LE(needed.width(), label->width());
    EXPECT_LE(needed.height(), label->height());
    // The label's origin is mapped into window coordinates, so labels inside the group box are
    // also checked against the window's rectangle.
    const QRect placed(label->mapTo(window, QPoint(0, 0)), label->size());
    EXPECT_TRUE(window->rect().contains(placed));
    EXPECT_FALSE(placed.intersects(picture));
  }
  auto* frame = window->findChild<QGroupBox*>(QStringLiteral("Frame1"));
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->rect().contains(Label(window, "Label2")->geometry()));
}

TEST_F(InfoWindowTest, ShowsTheSatellitePicture) {
  const QImage picture = Label(ShowInfoWindow(), "Picture1")->pixmap().toImage();
  ASSERT_FALSE(picture.isNull());
  // deviceIndependentSize divides out the device pixel ratio, so 190 x 126 holds on high-density
  // screens too.
  EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(190, 126));
  int drawn = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) drawn += qAlpha(picture.pixel(x, y)) > 0;
  // More than a quarter of the pixels must have non-zero alpha, for example above 5985 of 190 x
  // 126 = 23940, so an empty or mostly transparent image fails.
  EXPECT_GT(drawn, picture.width() * picture.height() / 4);
}

}  // namespace
}  // namespace tolvane

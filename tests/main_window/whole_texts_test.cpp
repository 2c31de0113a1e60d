#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>

#include "top_row.h"
#include "ui/common/form_style.h"
#include "window_fixture.h"

namespace tolvane::testing {
namespace {

// The room the window's own rule gives a box of this width for its text.
int TextRoom(const QLineEdit& box) {
  return LineEditRoom(box, box.width());
}
int TextRoom(const QComboBox& combo) {
  return ComboRoom(combo, combo.width());
}

template <typename Box>
void ExpectWholeText(const Box& box, const QString& text) {
  EXPECT_LE(box.fontMetrics().horizontalAdvance(text), TextRoom(box))
      << box.objectName().toStdString() << " shows " << text.toStdString() << " in " << box.width()
      << " pixels";
}

// The first pixel column that `text` changes in the box's picture, scrolled as painting leaves it:
// measured in pixels, apart from the rule the window sizes its boxes by.
int FirstTextColumn(QLineEdit& box, const QString& text) {
  const QString shown = box.text();
  box.setText(QString());
  const QImage empty = box.grab().toImage();
  box.setText(text);
  const QImage written = box.grab().toImage();
  box.setText(shown);
  for (int x = 0; x < empty.width(); ++x)
    for (int y = 0; y < empty.height(); ++y)
      if (empty.pixel(x, y) != written.pixel(x, y)) return x;
  return -1;
}

TEST(FormFontTest, IsDejaVuSansCondensedAtTheLayoutsPixelSize) {
  for (const QFont::Weight weight : {QFont::Normal, QFont::Bold}) {
    const QFontInfo font(FormFont(8.25, weight));
    EXPECT_EQ(font.family(), "DejaVu Sans Condensed");
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(font.bold(), weight == QFont::Bold);
  }
  EXPECT_EQ(QFontInfo(FormFont(13.5, QFont::Bold)).pixelSize(), 18);
}

// The frames of the sample log and the worked example show whole in the raw frame box, and
// their status bytes in the status box.
class RawFrameTest : public WindowTest {};

TEST_F(RawFrameTest, ShowsEveryFrameOfTheSampleAndTheWorkedExampleWhole) {
  const QString sample = PathIn("pass-sample.txt");
  ASSERT_TRUE(QFile::copy(QT_TESTCASE_SOURCEDIR "/../../samples/pass-sample.txt", sample));
  const QString worked = WriteLog("worked.txt", FrameLine(FrameFields{}));
  const struct {
    QString log;
    int frames;
  } logs[] = {{sample, 36}, {worked, 1}};
  for (const auto& log : logs) {
    Open(log.log);
    ASSERT_EQ(Selector()->count(), log.frames);
    for (int entry = 0; entry < log.frames; ++entry) {
      Selector()->setCurrentIndex(entry);
      ExpectWholeText(*Find<QLineEdit>("Text3_0"), Text("Text3_0"));
      ExpectWholeText(*Find<QLineEdit>("Text3_2"), Text("Text3_2"));
    }
  }
}

// A scan that makes `frames_` frames without reading a file, so that logs of a million frames
// cost no disk.
class TopRowTest : public WindowTest {
 protected:
  TopRowTest()
      : WindowTest([this](const std::string&, FrameStore& store, const ScanOptions&) {
          FrameStore frames;
          const FrameRecord frame = DecodeFrame(FrameText({}));
          for (std::size_t k = 0; k < frames_; ++k) frames.Append(frame);
          store = std::move(frames);
          ScanResult result;
          result.frameCount = frames_;
          return result;
        }) {}

  void OpenFrames(std::size_t frames) {
    frames_ = frames;
    Open(PathIn(QStringLiteral("frames%1.txt").arg(frames)));
    ASSERT_EQ(Selector()->count(), static_cast<int>(frames));
  }

  QRect Place(const char* name) { return Find<QWidget>(name)->geometry(); }

  std::size_t frames_ = 0;
};

TEST_F(TopRowTest, TheIndicatorAndTheSelectorShowTheirWholeTextsForAnyFrameCount) {
  for (const std::size_t frames : {12u, 999u, 156250u, 1015512u}) {
    SCOPED_TRACE(frames);
    OpenFrames(frames);
    for (const int entry : {0, static_cast<int>(frames) - 1}) {
      Selector()->setCurrentIndex(entry);
      EXPECT_EQ(Text("Text2"), QStringLiteral("#%1/%2").arg(entry + 1).arg(frames));
      ExpectWholeText(*Find<QLineEdit>("Text2"), Text("Text2"));
      // Not scrolled: its "#" begins where a "#" alone does.
      QLineEdit& indicator = *Find<QLineEdit>("Text2");
      EXPECT_EQ(FirstTextColumn(indicator, Text("Text2")), FirstTextColumn(indicator, "#"));
      ExpectWholeText(*Selector(), Selector()->currentText());
    }
    // They grew to the left: the row still ends where it did, its gaps kept, and the path box
    // gave up the width.
    EXPECT_EQ(Place("Text2").right(), 640);
    EXPECT_EQ(Place("Text2").left() - Place("Combo1").right() - 1, 7);
    EXPECT_EQ(Place("Combo1").left() - Place("Text3_1").right() - 1, 7);
    EXPECT_EQ(Place("Text3_1").left(), 224);
    EXPECT_GE(Place("Text3_1").width(), 200);
  }
}

// The row keeps the layout's places while the texts shown fit them, also after a log without
// frames or one whose texts did not fit; a position too long takes from the path box only the
// pixels it needs.
TEST_F(TopRowTest, KeepsTheLayoutsPlacesWhileTheTextsFit) {
  const QRect pathBox(224, 8, 313, 19);
  const QRect selector(544, 8, 57, 21);
  const QRect indicator(608, 8, 33, 19);
  const struct {
    std::size_t frames;
    int entry;  // selected, from 0
    bool kept;  // the layout's places
  } cases[] = {{1, 0, true},        {9, 8, true}, {12, 2, true},   {12, 0, true}, {0, -1, true},
               {1015512, 0, false}, {5, 4, true}, {12, 11, false}, {0, -1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frames << " frames, entry " << c.entry);
    OpenFrames(c.frames);
    if (c.entry >= 0) Selector()->setCurrentIndex(c.entry);
    EXPECT_EQ(Place("Text3_1") == pathBox, c.kept);
    EXPECT_EQ(Place("Combo1") == selector, c.kept);
    EXPECT_EQ(Place("Text2") == indicator, c.kept);
    QLineEdit& position = *Find<QLineEdit>("Text2");
    const int needed = position.fontMetrics().horizontalAdvance(position.text());
    if (!c.kept && c.frames < 100) {
      EXPECT_EQ(LineEditRoom(position, Place("Text2").width()), needed);
    }
  }
}

// A long path shows its end, the file name, and the tooltip holds the whole path.
class PathBoxTest : public WindowTest {};

TEST_F(PathBoxTest, ShowsTheEndOfALongPathAndTheWholePathInItsTooltip) {
  const QString deep = QStringLiteral("ground-station/archive/2026/november/pass-twenty-eight");
  ASSERT_TRUE(QDir(dir_.path()).mkpath(deep));
  const struct {
    QString name;
    bool whole;  // the path box shows the whole path
  } cases[] = {{"p.txt", true}, {deep + "/tolvane-1-afternoon-pass.txt", false}};
  for (const auto& c : cases) {
    const QString path = WriteLog(c.name, FrameLine(FrameFields{}));
    SCOPED_TRACE(path.toStdString());
    Open(path);
    auto* box = Find<QLineEdit>("Text3_1");
    box->grab();  // painting scrolls the text
    const int middle = box->height() / 2;
    const int firstShown = box->cursorPositionAt({3, middle});
    EXPECT_EQ(box->text(), path);
    EXPECT_EQ(box->toolTip().section(u'\n', 0, 0), path);
    EXPECT_EQ(box->cursorPositionAt({box->width() - 4, middle}), path.size());
    EXPECT_LE(firstShown, path.size() - QFileInfo(path).fileName().size());
    EXPECT_EQ(firstShown == 0, c.whole);
  }
}

}  // namespace
}  // namespace tolvane::testing

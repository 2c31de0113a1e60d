#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "chart/chart_grid.h"
#include "form1.h"
#include "limits_dialog.h"
#include "test_logs.h"
#include "ui/common/program_settings.h"

// Wait for what events bring about, handling them for up to five seconds, then assert it, so
// that a wait that runs out fails the test where it waited. (Qt's QTRY_ macros only return
// from a test that is not run by Qt's own runner: a GoogleTest test would pass.)
#define ASSERT_EVENTUALLY_EQ(actual, expected)                     \
  do {                                                             \
    (void)QTest::qWaitFor([&] { return (actual) == (expected); }); \
    ASSERT_EQ(actual, expected);                                   \
  } while (false)
#define ASSERT_EVENTUALLY(condition) \
  ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(condition); })) << #condition

// Shows texts as text when a comparison fails.
inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}

namespace tolvane::testing {

// A path as the system's bytes, as the window's roads to a log carry it.
inline std::string Native(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

// A menu caption as the user reads it: the '&' that marks its Alt letter is not shown.
inline QString Shown(QString caption) {
  return caption.remove(u'&');
}

// Answers the window's dialogs from a script and records what they were told and asked.
struct DialogScript {
  std::deque<std::string> logChoices;  // the system's bytes; none is a cancelled dialog
  std::deque<QString> fieldAnswers;    // the same
  std::deque<QString> csvChoices;      // the same
  QStringList reportWarnings;
  QStringList logWarnings;
  QStringList cancelNotes;
  QStringList fieldPrompts;   // what each question asked
  QStringList fieldOffers;    // the text each question started from
  QStringList fieldProblems;  // what was told beside the field
  std::vector<QString> dropMessages;
  std::vector<QString> csvOffers;  // the path each CSV dialog offered
  QStringList csvTitles;           // and its title
  std::vector<QString> exportWarnings;
  std::deque<QString> pictureChoices;             // an empty text is a cancelled dialog
  std::deque<std::optional<QSize>> pictureSizes;  // none is a cancelled dialog
  std::vector<QString> pictureWarnings;
  // Works the limits dialog as the user would and says whether it was accepted; none: cancelled.
  std::function<bool(LimitsDialog&)> editLimits;
  std::deque<std::string> limitsFileChoices;  // the system's bytes; none is a cancelled dialog
  QStringList limitsWarnings;
  QStringList settingsWarnings;
  std::deque<std::vector<std::string>> seasonChoices;  // none is a cancelled dialog
  // Done while a file chooser is open, with the window it was opened over: what a real one does
  // to the focus, say.
  std::function<void(QWidget* parent)> whileChoosing;
};

class ScriptedDialogs : public UserDialogs {
 public:
  explicit ScriptedDialogs(std::shared_ptr<DialogScript> script) : script_(std::move(script)) {}

  std::string ChooseLogFile(QWidget* parent) override {
    WhileChoosing(parent);
    return Next(script_->logChoices);
  }
  std::vector<std::string> ChooseSeason(QWidget*) override { return Next(script_->seasonChoices); }
  void WarnReportFailed(QWidget*, const QString& message) override {
    script_->reportWarnings.push_back(message);
  }
  void ExplainDrop(QWidget*, const QString& message) override {
    script_->dropMessages.push_back(message);
  }
  QString ChooseCsvFile(QWidget* parent, const QString& title,
                        const QString& offeredPath) override {
    WhileChoosing(parent);
    script_->csvTitles.push_back(title);
    script_->csvOffers.push_back(offeredPath);
    return Next(script_->csvChoices);
  }
  void WarnExportFailed(QWidget*, const QString& message) override {
    script_->exportWarnings.push_back(message);
  }
  void WarnLogFailed(QWidget*, const QString& message) override {
    script_->logWarnings.push_back(message);
  }
  void TellScanCancelled(QWidget*, const QString& message) override {
    script_->cancelNotes.push_back(message);
  }
  // As the dialog does: an answer the check finds wrong is told, and the user types the next.
  QString AskInField(QWidget*, const FieldQuestion& question, const FieldCheck& check) override {
    script_->fieldPrompts.push_back(question.prompt);
    script_->fieldOffers.push_back(question.offered);
    for (QString answer = Next(script_->fieldAnswers);; answer = Next(script_->fieldAnswers)) {
      const QString problem = answer.isEmpty() ? QString() : check(answer);
      if (problem.isEmpty()) return answer;
      script_->fieldProblems.push_back(problem);
    }
  }

  QString ChoosePictureFile(QWidget*, const QString&, const PictureKinds&) override {
    return Next(script_->pictureChoices);
  }
  std::optional<QSize> ChoosePictureSize(QWidget*, QSize) override {
    return Next(script_->pictureSizes);
  }
  void WarnPictureNotSaved(QWidget*, const QString& message) override {
    script_->pictureWarnings.push_back(message);
  }

  bool EditLimits(QDialog& dialog) override {  // the Limits dialog is the only one edited
    return script_->editLimits && script_->editLimits(static_cast<LimitsDialog&>(dialog));
  }
  std::string ChooseLimitsFile(QWidget* parent) override {
    WhileChoosing(parent);
    return Next(script_->limitsFileChoices);
  }
  void WarnLimits(QWidget*, const QString& message) override {
    script_->limitsWarnings.push_back(message);
  }
  void WarnSettings(QWidget*, const QString& message) override {
    script_->settingsWarnings.push_back(message);
  }

 private:
  void WhileChoosing(QWidget* parent) const {
    if (script_->whileChoosing) script_->whileChoosing(parent);
  }

  // The next answer of a script; none when none is left (a cancelled dialog).
  template <typename Answer>
  static Answer Next(std::deque<Answer>& answers) {
    if (answers.empty()) return Answer();
    Answer answer = std::move(answers.front());
    answers.pop_front();
    return answer;
  }

  std::shared_ptr<DialogScript> script_;
};

// Each test starts from no settings kept: what one test's windows kept changes no other test.
inline bool ForgetSettings() {
  QFile::remove(SettingsFilePath());
  return true;
}

// Drives a real main window through its menus and controls.
class WindowTest : public ::testing::Test {
 protected:
  explicit WindowTest(LogScanner scanner = ScanLog)
      : window_(std::make_unique<ScriptedDialogs>(script_), std::move(scanner)) {
    window_.SetDecimalSeparator('.');
  }

  QString PathIn(const QString& name) const { return dir_.filePath(name); }
  QString WriteLog(const QString& name, const std::string& bytes) const {
    const QString path = PathIn(name);
    WriteFile(path, bytes);
    return path;
  }

  // Presses keys as the user does, on the shown and active window, so that shortcuts work.
  void PressKeys(const QKeySequence& keys) {
    window_.show();
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    QTest::keySequence(&window_, keys);
  }

  void Open(const QString& path) {
    script_->logChoices.push_back(Native(path));
    Action("MenuTextFileOpen")->trigger();
  }

  template <typename Control>
  Control* Find(const QString& name) {
    auto* control = window_.findChild<Control*>(name);
    if (control == nullptr) ADD_FAILURE() << "no control named " << name.toStdString();
    return control;
  }
  QAction* Action(const QString& name) { return Find<QAction>(name); }
  QString Text(const QString& name) { return Find<QLineEdit>(name)->text(); }
  QString ValueBox(int channel) { return Text(QStringLiteral("Text1_%1").arg(channel)); }
  QColor ValueBoxColour(int channel) {
    return Find<QLineEdit>(QStringLiteral("Text1_%1").arg(channel))
        ->palette()
        .color(QPalette::Base);
  }
  QComboBox* Selector() { return Find<QComboBox>("Combo1"); }
  ChartGrid* Chart() { return Find<ChartGrid>("MSChart1"); }
  QString ChartCaption() { return Find<QGroupBox>("Frame1")->title(); }
  void ClickChannel(int channel) {
    Find<QRadioButton>(QStringLiteral("Option1_%1").arg(channel))->click();
  }

  QTemporaryDir dir_;
  std::shared_ptr<DialogScript> script_ = std::make_shared<DialogScript>();
  const bool settingsForgotten_ = ForgetSettings();
  Form1 window_;
};

// Records the log of every scan the window runs: each road that opens a log ends in one scan.
class ScanRecordingTest : public WindowTest {
 protected:
  ScanRecordingTest()
      : WindowTest([this](const std::string& path, FrameStore& store, const ScanOptions& options) {
          scannedLogs_.push_back(QString::fromStdString(path));
          return ScanLog(path, store, options);
        }) {}

  std::vector<QString> scannedLogs_;
};

}  // namespace tolvane::testing

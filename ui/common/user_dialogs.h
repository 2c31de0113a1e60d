#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDialog;
class QWidget;

namespace tolvane {

// The windows' modal conversations with the user, kept behind one small interface so that tests
// can answer them without a modal dialog.
class UserDialogs {
 public:
  virtual ~UserDialogs() = default;

  // The log the user chose to open, as the system's bytes, or nothing when the dialog was
  // cancelled.
  virtual std::string ChooseLogFile(QWidget* parent) = 0;

  // The logs of a season the user chose, as the system's bytes: a folder alone, or several
  // files; none when the dialog was cancelled.
  virtual std::vector<std::string> ChooseSeason(QWidget* parent) = 0;

  // Tells the user, in a way that cannot be missed, that the TLM report is missing or incomplete.
  virtual void WarnReportFailed(QWidget* parent, const QString& message) = 0;

  // Tells the user what became of the files dropped on the window.
  virtual void ExplainDrop(QWidget* parent, const QString& message) = 0;

  // The file the user chose to export to, in a dialog titled `title` (what it writes), starting
  // from `offeredPath`, or an empty text when the dialog was cancelled.
  virtual QString ChooseCsvFile(QWidget* parent, const QString& title,
                                const QString& offeredPath) = 0;

  // Tells the user that the CSV export failed and no file was written.
  virtual void WarnExportFailed(QWidget* parent, const QString& message) = 0;

  // Tells the user, in a way that cannot be missed, why the log could not be read.
  virtual void WarnLogFailed(QWidget* parent, const QString& message) = 0;

  // Tells the user what a scan they cancelled has kept.
  virtual void TellScanCancelled(QWidget* parent, const QString& message) = 0;

  // A question the user answers with a line of text, such as the frame to go to.
  struct FieldQuestion {
    QString title;
    QString prompt;      // above the field
    QString offered;     // the field's first text, selected
    QString dialogName;  // the dialog's and the field's object names; what is wrong with the
    QString fieldName;   // answer is told in fieldName + "Problem"
  };
  // Says what is wrong with a typed answer, or gives an empty text for a right one.
  using FieldCheck = std::function<QString(const QString& typed)>;
  // The text the user typed. An answer that `check` finds wrong keeps the dialog open, with what
  // is wrong beside the field. An empty text when the dialog was cancelled.
  virtual QString AskInField(QWidget* parent, const FieldQuestion& question,
                             const FieldCheck& check) = 0;

  // The kinds of picture a chart may be saved as: as a save dialog offers them, and the suffix
  // of each, in the same order.
  struct PictureKinds {
    QStringList filters;
    QStringList suffixes;
  };
  // Where to save a picture of a chart, first offering `suggestedPath`; the name's suffix says
  // the kind, one of `kinds`. An empty text when the dialog was cancelled.
  virtual QString ChoosePictureFile(QWidget* parent, const QString& suggestedPath,
                                    const PictureKinds& kinds) = 0;
  // The size in pixels to save a picture at, first offering `shown`; none when cancelled.
  virtual std::optional<QSize> ChoosePictureSize(QWidget* parent, QSize shown) = 0;
  // Tells the user that a picture was not saved, and why.
  virtual void WarnPictureNotSaved(QWidget* parent, const QString& message) = 0;

  // Lets the user edit the limits in `dialog` (the Limits dialog); true when they were taken (OK).
  virtual bool EditLimits(QDialog& dialog) = 0;
  // The limits file the user chose to open, as the system's bytes; empty when the dialog was
  // cancelled.
  virtual std::string ChooseLimitsFile(QWidget* parent) = 0;
  // Tells the user that a limits file was refused or the limits were not saved, and why.
  virtual void WarnLimits(QWidget* parent, const QString& message) = 0;
  // Tells the user that the settings file cannot be read or written.
  virtual void WarnSettings(QWidget* parent, const QString& message) = 0;
};

// The program's own: Qt's file dialog, input dialog and message boxes.
class DesktopDialogs : public UserDialogs {
 public:
  std::string ChooseLogFile(QWidget* parent) override;
  std::vector<std::string> ChooseSeason(QWidget* parent) override;
  void WarnReportFailed(QWidget* parent, const QString& message) override;
  void ExplainDrop(QWidget* parent, const QString& message) override;
  QString ChooseCsvFile(QWidget* parent, const QString& title, const QString& offeredPath) override;
  void WarnExportFailed(QWidget* parent, const QString& message) override;
  void WarnLogFailed(QWidget* parent, const QString& message) override;
  void TellScanCancelled(QWidget* parent, const QString& message) override;
  QString AskInField(QWidget* parent, const FieldQuestion& question,
                     const FieldCheck& check) override;

  QString ChoosePictureFile(QWidget* parent, const QString& suggestedPath,
                            const PictureKinds& kinds) override;
  std::optional<QSize> ChoosePictureSize(QWidget* parent, QSize shown) override;
  void WarnPictureNotSaved(QWidget* parent, const QString& message) override;

  bool EditLimits(QDialog& dialog) override;
  std::string ChooseLimitsFile(QWidget* parent) override;
  void WarnLimits(QWidget* parent, const QString& message) override;
  void WarnSettings(QWidget* parent, const QString& message) override;
};

}  // namespace tolvane

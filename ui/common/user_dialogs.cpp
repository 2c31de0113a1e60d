#include "user_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "native_path.h"
#include "program_settings.h"
#include "spoken_notice.h"

namespace tolvane {
namespace {

constexpr int kLargestPictureSide = 10000;
// Wide enough for what is wrong with a typed answer in two or three lines.
constexpr int kFieldProblemWidth = 260;

// A field's name for screen readers: the prompt above it without its closing colon.
QString FieldName(const QString& prompt) {
  return prompt.endsWith(QLatin1Char(':')) ? prompt.chopped(1) : prompt;
}

QSpinBox* PictureSide(QWidget* parent, int pixels) {
  auto* side = new QSpinBox(parent);
  side->setRange(16, kLargestPictureSide);
  side->setSuffix(QStringLiteral(" px"));
  side->setValue(pixels);
  return side;
}

// Each file dialog starts in the folder it was last left in, kept under its title.
QString FolderKey(const QString& dialog) {
  return QStringLiteral("folders/") + dialog;
}
QString LastFolder(const QString& dialog) {
  return SettingValue(FolderKey(dialog)).toString();
}
void KeepFolderOf(const QString& dialog, const QString& chosenFile) {
  if (!chosenFile.isEmpty()) SetSetting(FolderKey(dialog), QFileInfo(chosenFile).absolutePath());
}
// The name offered in the dialog's last folder, when it has one.
QString InLastFolder(const QString& dialog, const QString& offeredPath) {
  const QString folder = LastFolder(dialog);
  return folder.isEmpty() ? offeredPath : QDir(folder).filePath(QFileInfo(offeredPath).fileName());
}
// A file chosen at an address, which keeps a name's bytes as they are, in the last folder of the
// dialog kept under `dialog`, which then becomes the chosen file's.
std::string ChooseFileToOpen(QWidget* parent, const QString& dialog, const QString& title,
                             const QString& filters, QString* selectedFilter) {
  const QString folder = LastFolder(dialog);
  const QUrl chosen = QFileDialog::getOpenFileUrl(
      parent, title, folder.isEmpty() ? QUrl() : QUrl::fromLocalFile(folder), filters,
      selectedFilter, {}, {QStringLiteral("file")});
  KeepFolderOf(dialog, chosen.toLocalFile());
  return chosen.isEmpty() ? std::string() : NativePathOf(chosen);
}

// A file dialog that chooses several logs, or a folder: Open with a folder chosen takes the
// folder instead of going into it (a double click still goes into it).
class SeasonDialog : public QFileDialog {
 public:
  explicit SeasonDialog(QWidget* parent) : QFileDialog(parent) {
    setWindowTitle(QString::fromUtf8("Open Season \u2013 choose a folder or several logs"));
    setFileMode(QFileDialog::ExistingFiles);
    setOption(QFileDialog::DontUseNativeDialog);  // a native dialog would not take the folder
    setNameFilters(
        {QStringLiteral("Logs (*.txt *.log *.TXT *.LOG)"), QStringLiteral("All Files (*)")});
  }

  // The addresses chosen, which keep names' bytes as they are.
  std::vector<std::string> Chosen() const {
    std::vector<std::string> paths;
    for (const QUrl& url : chosen_) paths.push_back(NativePathOf(url));
    return paths;
  }

  void accept() override {
    chosen_ = selectedUrls();
    if (chosen_.size() == 1 && QFileInfo(chosen_.front().toLocalFile()).isDir()) {
      QDialog::accept();
      return;
    }
    QFileDialog::accept();
  }

 private:
  QList<QUrl> chosen_;
};

}  // namespace

std::vector<std::string> DesktopDialogs::ChooseSeason(QWidget* parent) {
  const QString key = QStringLiteral("Open Season");
  SeasonDialog dialog(parent);
  if (const QString folder = LastFolder(key); !folder.isEmpty()) dialog.setDirectory(folder);
  const bool chosen = dialog.exec() == QDialog::Accepted;
  SetSetting(FolderKey(key), dialog.directory().absolutePath());
  return chosen ? dialog.Chosen() : std::vector<std::string>();
}

// The desktop's dialog answers with an address, which keeps a name's bytes as they are.
std::string DesktopDialogs::ChooseLogFile(QWidget* parent) {
  const QString textFiles = QStringLiteral("Text Files (*.txt)");
  const QString allFiles = QStringLiteral("All Files (*.*)");
  QString selectedFilter = textFiles;
  // The Open dialog keeps its default title.
  return ChooseFileToOpen(parent, QStringLiteral("Open Text File"), QString(),
                          textFiles + ";;" + allFiles, &selectedFilter);
}

void DesktopDialogs::WarnReportFailed(QWidget* parent, const QString& message) {
  QMessageBox::warning(parent, QStringLiteral("Write TLM File"), message);
}

void DesktopDialogs::ExplainDrop(QWidget* parent, const QString& message) {
  QMessageBox::information(parent, parent->window()->windowTitle().trimmed(), message);
}

QString DesktopDialogs::ChooseCsvFile(QWidget* parent, const QString& title,
                                      const QString& offeredPath) {
  const QString path =
      QFileDialog::getSaveFileName(parent, title, InLastFolder(title, offeredPath),
                                   QStringLiteral("CSV Files (*.csv);;All Files (*)"));
  KeepFolderOf(title, path);
  return path;
}

void DesktopDialogs::WarnExportFailed(QWidget* parent, const QString& message) {
  QMessageBox::warning(parent, QStringLiteral("Export CSV"), message);
}

void DesktopDialogs::WarnLogFailed(QWidget* parent, const QString& message) {
  QMessageBox::warning(parent, QStringLiteral("Open Text File"), message);
}

void DesktopDialogs::TellScanCancelled(QWidget* parent, const QString& message) {
  QMessageBox::information(parent, QStringLiteral("Open Text File"), message);
}

QString DesktopDialogs::AskInField(QWidget* parent, const FieldQuestion& question,
                                   const FieldCheck& check) {
  QDialog dialog(parent);
  dialog.setObjectName(question.dialogName);
  dialog.setWindowTitle(question.title);
  auto* layout = new QVBoxLayout(&dialog);
  auto* prompt = new QLabel(question.prompt, &dialog);
  layout->addWidget(prompt);
  auto* row = new QHBoxLayout;
  auto* field = new QLineEdit(question.offered, &dialog);
  field->setObjectName(question.fieldName);
  prompt->setBuddy(field);
  field->setAccessibleName(FieldName(question.prompt));
  field->setMinimumWidth(field->fontMetrics().horizontalAdvance(question.offered + "MM"));
  field->selectAll();
  auto* problem = new QLabel(&dialog);
  problem->setObjectName(question.fieldName + QStringLiteral("Problem"));
  problem->setWordWrap(true);
  problem->setMinimumWidth(kFieldProblemWidth);
  row->addWidget(field);
  row->addWidget(problem, 1);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  // A wrong answer is told beside the field, which keeps it to be corrected.
  auto* notice = new SpokenNotice(&dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    problem->setText(check(field->text()));
    if (problem->text().isEmpty()) {
      dialog.accept();
      return;
    }
    TellFieldProblem(field, problem->text(), *notice);
    field->selectAll();
    field->setFocus();
    // As high as what is wrong takes: a window's size does not follow a wrapped text's height.
    problem->setMinimumHeight(problem->heightForWidth(problem->width()));
    dialog.adjustSize();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return QString();
  return field->text();
}

// A name without a picture's suffix gets the suffix of the kind chosen in the dialog.
QString DesktopDialogs::ChoosePictureFile(QWidget* parent, const QString& suggestedPath,
                                          const PictureKinds& kinds) {
  const QStringList& filters = kinds.filters;
  const QStringList& suffixes = kinds.suffixes;
  QString selectedFilter = filters.front();
  const QString title = QStringLiteral("Save Picture");
  QString path = QFileDialog::getSaveFileName(parent, title, InLastFolder(title, suggestedPath),
                                              filters.join(QStringLiteral(";;")), &selectedFilter);
  KeepFolderOf(title, path);
  const auto chosenKind = static_cast<int>(filters.indexOf(selectedFilter));
  if (!path.isEmpty() && !suffixes.contains(QFileInfo(path).suffix().toLower()) &&
      chosenKind >= 0) {
    path += QLatin1Char('.') + suffixes[chosenKind];
  }
  return path;
}

std::optional<QSize> DesktopDialogs::ChoosePictureSize(QWidget* parent, QSize shown) {
  QDialog dialog(parent);
  dialog.setWindowTitle(QStringLiteral("Picture Size"));
  auto* form = new QFormLayout(&dialog);
  QSpinBox* width = PictureSide(&dialog, shown.width());
  QSpinBox* height = PictureSide(&dialog, shown.height());
  form->addRow(QStringLiteral("Width:"), width);
  form->addRow(QStringLiteral("Height:"), height);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  form->addRow(buttons);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return QSize(width->value(), height->value());
}

void DesktopDialogs::WarnPictureNotSaved(QWidget* parent, const QString& message) {
  QMessageBox::warning(parent, QStringLiteral("Save Picture"), message);
}

bool DesktopDialogs::EditLimits(QDialog& dialog) {
  return dialog.exec() == QDialog::Accepted;
}

std::string DesktopDialogs::ChooseLimitsFile(QWidget* parent) {
  const QString title = QStringLiteral("Open Limits File");
  return ChooseFileToOpen(parent, title, title,
                          QStringLiteral("Limits Files (*.toml);;All Files (*)"), nullptr);
}

void DesktopDialogs::WarnLimits(QWidget* parent, const QString& message) {
  QMessageBox::warning(parent, QStringLiteral("Limits"), message);
}

void DesktopDialogs::WarnSettings(QWidget* parent, const QString& message) {
  QMessageBox::warning(parent, QStringLiteral("Settings"), message);
}

}  // namespace tolvane

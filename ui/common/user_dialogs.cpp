#include "user_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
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
  SeasonDialog dialog(parent);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.Chosen();
}

// The desktop's dialog answers with an address, which keeps a name's bytes as they are.
std::string DesktopDialogs::ChooseLogFile(QWidget* parent) {
  const QString textFiles = QStringLiteral("Text Files (*.txt)");
  const QString allFiles = QStringLiteral("All Files (*.*)");
  QString selectedFilter = textFiles;
  const QUrl chosen =
      QFileDialog::getOpenFileUrl(parent, QString(), QUrl(), textFiles + ";;" + allFiles,
                                  &selectedFilter, {}, {QStringLiteral("file")});
  return chosen.isEmpty() ? std::string() : NativePathOf(chosen);
}

void DesktopDialogs::WarnReportFailed(QWidget* parent, const QString& message) {
  QMessageBox::warning(parent, QStringLiteral("Write TLM File"), message);
}

void DesktopDialogs::ExplainDrop(QWidget* parent, const QString& message) {
  QMessageBox::information(parent, parent->window()->windowTitle().trimmed(), message);
}

QString DesktopDialogs::ChooseCsvFile(QWidget* parent, const QString& offeredPath) {
  return QFileDialog::getSaveFileName(parent, QStringLiteral("Export CSV"), offeredPath,
                                      QStringLiteral("CSV Files (*.csv);;All Files (*)"));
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
  QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save Picture"), suggestedPath,
                                              filters.join(QStringLiteral(";;")), &selectedFilter);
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
  const QUrl chosen =
      QFileDialog::getOpenFileUrl(parent, QStringLiteral("Open Limits File"), QUrl(),
                                  QStringLiteral("Limits Files (*.toml);;All Files (*)"), nullptr,
                                  {}, {QStringLiteral("file")});
  return chosen.isEmpty() ? std::string() : NativePathOf(chosen);
}

void DesktopDialogs::WarnLimits(QWidget* parent, const QString& message) {
  QMessageBox::warning(parent, QStringLiteral("Limits"), message);
}

}  // namespace tolvane

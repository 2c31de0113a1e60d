/*
 * Thin wrappers over Qt's standard file, input and message dialogs, each fixing the title, filter
 * or prompt its caller needs and handing back the user's answer. A cancelled file or input dialog
 * returns an empty string, which callers take as no choice.
 */
#include "user_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QWidget>

namespace tolvane {

QString DesktopDialogs::ChooseLogFile(QWidget* parent) {
  const QString textFiles = QStringLiteral("Text Files (*.txt)");
  const QString allFiles = QStringLiteral("All Files (*.*)");
  // Passing the text-file filter as the selected one makes the open dialog start on *.txt, with
  // all files one choice away.
  QString selectedFilter = textFiles;
  return QFileDialog::getOpenFileName(parent, QString(), QString(), textFiles + ";;" + allFiles,
                                      &selectedFilter);
}

void DesktopDialogs::WarnReportFailed(QWidget* parent, const QString& message) {
  QMessageBox::warning(parent, QStringLiteral("Write TLM File"), message);
}

void DesktopDialogs::ExplainDrop(QWidget* parent, const QString& message) {
  // The title comes from the parent's top-level window, trimmed, so parent must not be null here.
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

QString DesktopDialogs::AskFrameNumber(QWidget* parent, qulonglong lastFrame) {
  // The prompt names the valid range, for instance "Frame number, 1 to 250:" when lastFrame is
  // 250; the text comes back unchecked for the caller to parse.
  return QInputDialog::getText(parent, QStringLiteral("Go to Frame"),
                               QStringLiteral("Frame number, 1 to %1:").arg(lastFrame));
}

void DesktopDialogs::WarnNoSuchFrame(QWidget* parent, const QString& message) {
  QMessageBox::warning(parent, QStringLiteral("Go to Frame"), message);
}

}  // namespace tolvane

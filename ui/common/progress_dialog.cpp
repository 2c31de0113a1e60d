#include "progress_dialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QProgressDialog>
#include <QScreen>
#include <QStyle>
#include <algorithm>

namespace tolvane {
namespace {

// The width a title bar needs for `title`. Desktops draw titles in a bold face up to a quarter
// larger than the windows' text, beside the window's icon, up to three buttons and the gaps
// between them, each about a title bar's height wide.
int TitleBarWidth(const QWidget& dialog, const QString& title) {
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);
  const int textWidth = QFontMetrics(titleFont).horizontalAdvance(title) * 5 / 4;
  const int barHeight = dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
  constexpr int kIconButtonsAndGaps = 5;
  return textWidth + kIconButtonsAndGaps * barHeight;
}

}  // namespace

QProgressDialog* MakeProgressDialog(QWidget* window, const QString& label, int steps) {
  auto* dialog = new QProgressDialog(window);
  dialog->setWindowTitle(window->windowTitle());
  dialog->setRange(0, steps);
  dialog->setCancelButtonText(QStringLiteral("Cancel"));
  const int widest = window->screen()->availableGeometry().width() * 9 / 10;
  const QFontMetrics font = dialog->fontMetrics();
  // A text too long for the screen, with a long file name in it, gives up its middle.
  dialog->setLabelText(font.elidedText(label, Qt::ElideMiddle, widest * 3 / 4));
  dialog->setMinimumWidth(std::min(
      widest, std::max(dialog->sizeHint().width(), TitleBarWidth(*dialog, dialog->windowTitle()))));
  dialog->setAutoClose(false);
  dialog->setAutoReset(false);
  dialog->setMinimumDuration(0);
  dialog->setWindowModality(Qt::WindowModal);
  return dialog;
}

}  // namespace tolvane

/*
 * Connects the main window's chart, through a PlotExplorer, with a large ChartWindow that is made
 * only when first opened. Channel, frame and decimal separator changes go to both, and a
 * frameChosen from either is sent on as this object's own. The window deletes itself on close, so
 * the QPointer turns null and each relay skips it. The remembered channel, frame and separator let
 * a newly opened window start in step with the main chart.
 */
#include "chart_explorer.h"

#include <QAction>
#include <QGroupBox>
#include <QMouseEvent>

#include "chart_grid.h"
#include "chart_window.h"
#include "limit_overlay.h"
#include "log_document.h"
#include "model/channel_table.h"
#include "picture_export.h"
#include "plot_explorer.h"
#include "row_series.h"
#include "ui/common/display_text.h"

namespace tolvane {

// Parented to the chart frame, so it is destroyed with the frame.
ChartExplorer::ChartExplorer(ChartGrid& chart, QGroupBox& chartFrame, const LogDocument& document,
                             UserDialogs& dialogs)
    : QObject(&chartFrame),
      chart_(chart),
      chartFrame_(chartFrame),
      document_(document),
      dialogs_(dialogs),
      mainChart_(new PlotExplorer(chart.Plot(), chart.Navigator(), dialogs)) {
  auto* openWindow = new QAction(QStringLiteral("Chart &Window"), this);
  openWindow->setObjectName(QStringLiteral("ChartOpenWindow"));
  connect(openWindow, &QAction::triggered, this, &ChartExplorer::OpenChartWindow);
  mainChart_->AddMenuAction(openWindow);
  connect(mainChart_, &PlotExplorer::frameChosen, this, &ChartExplorer::frameChosen);
  mainChart_->ShowLimits(new LimitOverlay(chart.Plot(), document));
  // The filter sits on the frame rather than the chart, because the caption strip belongs to the
  // frame and not to the chart widget.
  chartFrame_.installEventFilter(this);
}

void ChartExplorer::SetDecimalSeparator(char separator) {
  separator_ = separator;
  mainChart_->SetDecimalSeparator(separator);
  if (window_) window_->SetDecimalSeparator(separator);
}

void ChartExplorer::ChannelPlotted(int channel, std::optional<std::size_t> keptRows,
                                   bool sameFrames) {
  channel_ = channel;
  const auto index = static_cast<std::size_t>(channel);
  mainChart_->SetCaption(chartFrame_.title(), false);
  mainChart_->SetPictureName(
      PicturePathBeside(document_.Path(), FromCodePage(Channels()[index].Name).trimmed()));
  // With kept rows the plotted lines stay; only the rows after them are new, and the window
  // extends its statistics from that row on.
  if (keptRows) {
    mainChart_->RowsChanged(*keptRows);
    if (window_) window_->FollowRows(*keptRows);
    return;
  }
  const ChannelValues& values = chart_.Series().Values();
  // A new channel gets one line, measured over every row from 1 to its count.
  mainChart_->SetLines({{index, &chart_.Series(), MeasureRows(values, 1, values.size())}});
  // Called after the new line is set, so a zoom the user chose stays on the same frames with
  // values fitted to the new channel.
  if (sameFrames) chart_.KeepChosenRows();
  if (window_) window_->FollowChannel(index, sameFrames);
}

void ChartExplorer::FrameShown(std::size_t frame) {
  frame_ = frame;
  mainChart_->MarkFrame(frame);
  if (window_) window_->MarkFrame(frame);
}

void ChartExplorer::OpenChartWindow() {
  if (!window_) {
    window_ = new ChartWindow(document_, dialogs_, chartFrame_.window());
    window_->SetDecimalSeparator(separator_);
    // A negative channel means nothing is plotted yet, so the window starts with only its ticked
    // channels.
    if (channel_ >= 0) window_->FollowChannel(static_cast<std::size_t>(channel_), false);
    window_->MarkFrame(frame_);
    connect(window_, &ChartWindow::frameChosen, this, &ChartExplorer::frameChosen);
  }
  window_->show();
  window_->raise();
  window_->activateWindow();
}

ChartWindow* ChartExplorer::Window() const {
  return window_;
}

// The caption stands in the strip of the chart frame above the chart.
bool ChartExplorer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &chartFrame_ && event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->position().y() < chart_.y()) {
    OpenChartWindow();
    // Returning true consumes the double click, so the frame sees nothing else of it.
    return true;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tolvane

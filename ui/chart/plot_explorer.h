#pragma once

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include "value_statistics.h"

class QAction;
class QCPItemStraightLine;
class QCPItemText;
class QCPItemTracer;
class QCPLayer;
class QCPLayoutElement;
class QCPLayoutGrid;
class QCPTextElement;
class QCustomPlot;

namespace tolvane {

class LimitOverlay;
class PlotNavigator;
class RowSeries;
class UserDialogs;

// A line of a plot and the channel it draws, one row per frame-list entry in list order, with
// the statistics of all its rows (measured by the owner, who knows when its values change).
struct ExploredLine {
  std::size_t channel;
  RowSeries* series;
  ValueStatistics allRows;
};

// What a user reads off a chart of a log's frames, and does with it:
// - the readout: at the frame nearest the pointer, a marker on each line, and the frame number
//   and each line's value of that frame (not of a thinned pixel column) drawn inside the plot;
// - a click chooses the nearest frame (frameChosen); a thin upright line marks the frame shown;
// - statistics of each line over every frame and over the frames in view, above the plot;
// - a context menu: the whole view, jumps to the first frame holding the first line's minimum or
//   maximum, statistics on or off, and the picture saved at the size shown or another.
// - at the keyboard: Left and Right choose the frame before or after the marked one, the menu's
//   commands have keys (Commands), and a dashed frame shows that the plot has the focus;
// - for a screen reader: the plot is named by its lines and described by the marked frame's
//   values and the statistics.
// The readout and the marked frame are drawn on a layer of their own, so that a move of the
// pointer redraws neither the lines nor the axes.
class PlotExplorer : public QObject {
  Q_OBJECT

 public:
  PlotExplorer(QCustomPlot& plot, PlotNavigator& navigator, UserDialogs& dialogs);

  void SetDecimalSeparator(char separator);
  // The lines shown. Call again when their rows change.
  void SetLines(std::vector<ExploredLine> lines);
  // The lines' rows after the first `keptRows` were added or changed (a followed log).
  void RowsChanged(std::size_t keptRows);
  // The limits drawn over the lines, whose counts of frames out of limits the statistics show.
  void ShowLimits(LimitOverlay* overlay);
  // The caption a saved picture shows above the plot; the plot shows it too when `inPlot`.
  void SetCaption(const QString& caption, bool inPlot);
  // The name a saved picture is offered under.
  void SetPictureName(const QString& path) { pictureName_ = path; }
  // Whether the statistics of the frames in view name the times of the first and the last (a
  // large plot has room for them).
  void SetTimeSpanShown(bool shown) {
    timeSpanShown_ = shown;
    measuredView_.reset();
  }
  // Marks frame `frame` as the one the window shows; 0 marks none.
  void MarkFrame(std::size_t frame);
  // An action of the owner's, put at the top of the context menu.
  void AddMenuAction(QAction* action) { ownerActions_.push_back(action); }

  // The context menu's commands that a window's menu offers too, with their keys.
  QList<QAction*> Commands() const;

  void JumpToMinimum() { JumpTo(AllFrames(0).minimumRow); }
  void JumpToMaximum() { JumpTo(AllFrames(0).maximumRow); }
  void SavePicture(bool chooseSize);

  // What the readout shows, while it does.
  struct Readout {
    std::size_t frame;
    QString text;
  };
  const std::optional<Readout>& CurrentReadout() const { return readout_; }
  // The frame the upright line marks; 0 when it marks none.
  std::size_t MarkedFrame() const;
  // Statistics of line `line` over every frame and over the frames in view, as last drawn.
  const ValueStatistics& AllFrames(std::size_t line) const;
  const ValueStatistics& FramesInView(std::size_t line) const;
  // The statistics table as shown: a line of text per row, its cells apart by two spaces.
  QString StatisticsText() const;

  // Where a cell of the statistics stands: in which of its row's lines, in which column of it.
  struct CellPlace {
    int line;
    int column;
    bool operator==(const CellPlace&) const = default;
  };

 signals:
  void frameChosen(std::size_t frame);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What is known of a line: its channel's name and unit as shown, and its statistics.
  struct LineFacts {
    QString name;
    QString unit;
    ValueStatistics all;
    ValueStatistics inView;
  };

  void BuildActions();
  void ShowMenu(QPoint position);
  void Hover(QPointF position);
  void EndHover();
  void ShowReadout(QPointF position);
  void HideReadout();
  void PlaceFrameMark();
  void ChooseFrameAt(QPointF position);
  void TakeBackChosenFrame();
  void StepMarkedFrame(int step);
  void EnableJumps();
  void DescribeForScreenReader();
  QString MarkedValuesText() const;
  void JumpTo(std::size_t row);
  void BeforeReplot();
  void MeasureFramesInView();
  QString ValueWithUnit(const LineFacts& facts, float value) const;
  void BuildStatisticsTable();
  void FitStatisticsToWidth();
  void PlaceStatistics(const std::vector<CellPlace>& places, int indent);
  void ShowStatistics();
  // "frame 12", and the frame's time when it has one.
  QString FrameAndTimeText(std::size_t row) const;
  QString TimeSpanInView(const ValueStatistics& inView) const;
  void ArrangeHeader(bool withCaption);
  std::size_t RowCount() const;

  QCustomPlot& plot_;
  PlotNavigator& navigator_;
  UserDialogs& dialogs_;
  char separator_ = '.';
  std::vector<ExploredLine> lines_;
  LimitOverlay* limits_ = nullptr;
  std::vector<LineFacts> facts_;                                     // one per line
  std::optional<std::pair<std::size_t, std::size_t>> measuredView_;  // rows inView is over
  std::size_t markedFrame_ = 0;
  std::size_t markedBeforeClick_ = 0;  // the frame marked before the last click chose another
  std::optional<QPointF> hoveredAt_;
  std::optional<Readout> readout_;
  QString caption_;
  bool captionInPlot_ = false;
  bool statisticsShown_ = true;
  bool timeSpanShown_ = false;
  QString pictureName_;

  QCPLayer* layer_;
  QCPItemStraightLine* frameMark_;
  QCPItemText* readoutText_;
  std::vector<QCPItemTracer*> markers_;
  QCPTextElement* captionElement_;
  // Per line, a row over every frame and a row over the frames in view: the line's name (when
  // there are several), which frames, min, max, mean, how many values were left out and, with
  // limits, how many frames were red and yellow.
  static constexpr std::size_t kStatisticsColumns = 7;
  QCPLayoutGrid* statisticsTable_;
  std::vector<std::array<QCPTextElement*, kStatisticsColumns>> statisticsCells_;
  std::vector<CellPlace> statisticsPlaces_;  // of each row's cells, from its first column shown
  int statisticsIndent_ = 0;                 // of each row's lines after the first
  std::vector<QAction*> ownerActions_;
  QAction* resetView_;
  QAction* jumpToMinimum_;
  QAction* jumpToMaximum_;
  QAction* showStatistics_;
  QAction* savePicture_;
  QAction* savePictureAtSize_;
};

}  // namespace tolvane

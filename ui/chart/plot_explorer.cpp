/*
 * Adds a pointer readout, a marked frame, a statistics header, arrow-key stepping, a context menu
 * and picture saving to a QCustomPlot whose zooming and panning PlotNavigator handles. The owner
 * passes the lines to SetLines. For each line the explorer keeps its name, unit and statistics
 * over all rows and in view, a marker and two rows of statistics cells. Clicks and keys only emit
 * frameChosen; the owner marks the frame back through MarkFrame. Before every replot, the rows in
 * view are measured, once per distinct view, the statistics are fitted to the width and the
 * readout is refreshed.
 */
#include "plot_explorer.h"

#include <qcustomplot.h>

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include "chart_focus.h"
#include "drawable_values.h"
#include "limit_overlay.h"
#include "model/channel_table.h"
#include "model/frame_views.h"
#include "model/text_forms.h"
#include "picture_export.h"
#include "plot_navigator.h"
#include "row_series.h"
#include "time_axis.h"
#include "ui/common/display_text.h"
#include "ui/common/shown_time.h"
#include "ui/common/user_dialogs.h"

namespace tolvane {
namespace {

const QString kLayerName = QStringLiteral("explorer");
constexpr int kReadoutGap = 10;  // pixels between the readout's text and the marker
// Reading past a line's values gives NaN, which IsDrawable rejects, so that line's marker is
// hidden.
constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

// A line's row r draws the frame at index r - 1 of its keys.
std::size_t FrameOfRow(std::size_t row) {
  return FrameKeys::FrameAt(row - 1);
}
// The reverse of FrameOfRow: the frame's key index plus one.
std::size_t RowOfFrame(std::size_t frame) {
  return FrameKeys::IndexOfFrame(frame) + 1;
}
// A line's value at row r; none past its values.
float ValueOfRow(const ChannelValues& values, std::size_t row) {
  return row <= values.size() ? values[row - 1] : kNoValue;
}

// The statistics' cells of a row laid out with a line break before each column whose bit is set
// in `breaks`; each line's cells count from 0.
std::vector<PlotExplorer::CellPlace> CellPlaces(unsigned breaks, std::size_t columns) {
  std::vector<PlotExplorer::CellPlace> places(columns);
  int line = 0;
  int column = 0;
  for (std::size_t c = 0; c < columns; ++c) {
    // Bit 0 is never read, because the first column cannot start a line. With breaks 0b1000 and 5
    // columns, the places are (0,0), (0,1), (0,2), (1,0) and (1,1).
    if (c > 0 && ((breaks >> c) & 1u) != 0) {
      ++line;
      column = 0;
    }
    places[c] = {line, column++};
  }
  return places;
}

// The places of columns `widths` wide (each its widest cell) whose lines, each after the first
// indented by `indent`, fit `room` in the fewest lines; when no way fits, the narrowest.
std::vector<PlotExplorer::CellPlace> FittingPlaces(const std::vector<int>& widths, int indent,
                                                   int room) {
  std::vector<PlotExplorer::CellPlace> best;
  std::tuple<bool, int, int> bestRank(true, std::numeric_limits<int>::max(), 0);
  // Every pattern with bit 0 clear is tried, 2^(n-1) of them for n columns: 64 for 7 columns.
  for (unsigned breaks = 0; breaks < (1u << widths.size()); breaks += 2) {  // none before the first
    const std::vector<PlotExplorer::CellPlace> places = CellPlaces(breaks, widths.size());
    const int lines = places.back().line + 1;
    std::vector<int> lineWidths(static_cast<std::size_t>(lines), indent);
    // The first line starts at the left; each further line starts after the indent.
    lineWidths.front() = 0;
    for (std::size_t c = 0; c < widths.size(); ++c)
      lineWidths[static_cast<std::size_t>(places[c].line)] += widths[c];
    const int width = *std::max_element(lineWidths.begin(), lineWidths.end());
    // Ways that fit come first, by their lines, then width; the others after them by width.
    const bool fits = width <= room;
    // Tuples compare in order: a fitting way (false, lines, width) beats any that does not fit.
    // Fitting in 2 lines at 500 beats 3 lines at 400. Since the comparison is strict, the earlier
    // pattern wins a tie, so one line beats an equal rank.
    const std::tuple<bool, int, int> rank(!fits, fits ? lines : width, width);
    if (rank < bestRank) {
      bestRank = rank;
      best = places;
    }
  }
  return best;
}

// The element is not put in any layout here; its caller places it.
QCPTextElement* MakeLeftText(QCustomPlot& plot, const QFont& font, const QMargins& margins) {
  auto* element = new QCPTextElement(&plot, QString(), font);
  element->setTextFlags(Qt::AlignLeft | Qt::AlignVCenter);
  element->setMargins(margins);
  return element;
}

}  // namespace

PlotExplorer::PlotExplorer(QCustomPlot& plot, PlotNavigator& navigator, UserDialogs& dialogs)
    : QObject(&plot), plot_(plot), navigator_(navigator), dialogs_(dialogs) {
  // The layer must exist before the items below are put on it.
  plot_.addLayer(kLayerName, plot_.layer(plot_.layerCount() - 1));  // above every other layer
  layer_ = plot_.layer(kLayerName);
  // A buffered layer can be repainted alone over the cached others, so hover and mark changes call
  // layer_->replot() instead of a full replot.
  layer_->setMode(QCPLayer::lmBuffered);

  frameMark_ = new QCPItemStraightLine(&plot_);
  frameMark_->setLayer(layer_);
  frameMark_->setPen(MarkedFramePen());
  frameMark_->setVisible(false);
  readoutText_ = new QCPItemText(&plot_);
  readoutText_->setLayer(layer_);
  readoutText_->position->setType(QCPItemPosition::ptAbsolute);
  readoutText_->setPadding(QMargins(4, 2, 4, 2));
  readoutText_->setBrush(QColor(255, 255, 255, 225));
  readoutText_->setPen(QPen(QColor(120, 120, 120)));
  readoutText_->setTextAlignment(Qt::AlignLeft);
  readoutText_->setPositionAlignment(Qt::AlignTop | Qt::AlignLeft);
  readoutText_->setClipToAxisRect(false);
  readoutText_->setVisible(false);

  QFont bold = plot_.font();
  bold.setBold(true);
  captionElement_ = MakeLeftText(plot_, bold, QMargins(6, 4, 6, 0));
  statisticsTable_ = new QCPLayoutGrid;
  statisticsTable_->setMargins(QMargins(2, 2, 2, 0));
  statisticsTable_->setColumnSpacing(0);
  statisticsTable_->setRowSpacing(0);
  plot_.plotLayout()->addElement(statisticsTable_);  // now it belongs to the plot
  // This takes the table back out of the bottom row where addElement put it and places it above
  // the plotted area.
  ArrangeHeader(false);
  BuildActions();

  connect(&navigator_, &PlotNavigator::hovered, this, &PlotExplorer::Hover);
  connect(&navigator_, &PlotNavigator::hoverEnded, this, &PlotExplorer::EndHover);
  connect(&navigator_, &PlotNavigator::clicked, this, &PlotExplorer::ChooseFrameAt);
  connect(&navigator_, &PlotNavigator::clickTakenBack, this, &PlotExplorer::TakeBackChosenFrame);
  connect(&navigator_, &PlotNavigator::menuRequested, this, &PlotExplorer::ShowMenu);
  connect(&plot_, &QCustomPlot::beforeReplot, this, &PlotExplorer::BeforeReplot);
  ShowAsFocusableChart(plot_);
  plot_.installEventFilter(this);
  DescribeForScreenReader();
}

bool PlotExplorer::eventFilter(QObject* watched, QEvent* event) {
  // Only unmodified or keypad Left and Right are taken. Every other key returns false, so the plot
  // and the actions' shortcuts still get it.
  if (watched != &plot_ || event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() != Qt::NoModifier && key->modifiers() != Qt::KeypadModifier) return false;
  if (key->key() == Qt::Key_Left)
    StepMarkedFrame(-1);
  else if (key->key() == Qt::Key_Right)
    StepMarkedFrame(1);
  else
    return false;
  return true;
}

// The frame next to the marked one, brought into view; the ends stay where they are.
void PlotExplorer::StepMarkedFrame(int step) {
  const std::size_t marked = MarkedFrame();
  // Without a visible mark there is nothing to step from; at row 1, a step of -1 does nothing.
  if (marked == 0) return;
  const std::size_t row = RowOfFrame(marked);
  if ((step < 0 && row == 1) || (step > 0 && row == RowCount())) return;
  JumpTo(step < 0 ? row - 1 : row + 1);
}

void PlotExplorer::BuildActions() {
  const auto action = [this](const QString& text, const QString& name, auto slot) {
    auto* made = new QAction(text, this);
    made->setObjectName(name);
    connect(made, &QAction::triggered, this, slot);
    return made;
  };
  // The actions are children of the explorer; each is connected to its lambda.
  resetView_ = action(QStringLiteral("Show &All Frames"), QStringLiteral("ChartResetView"),
                      [this] { navigator_.Reset(); });
  resetView_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  jumpToMinimum_ = action(QStringLiteral("Jump to Mi&nimum"), QStringLiteral("ChartJumpToMinimum"),
                          [this] { JumpToMinimum(); });
  jumpToMinimum_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
  jumpToMaximum_ = action(QStringLiteral("Jump to Ma&ximum"), QStringLiteral("ChartJumpToMaximum"),
                          [this] { JumpToMaximum(); });
  jumpToMaximum_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
  showStatistics_ = action(QStringLiteral("Show S&tatistics"),
                           QStringLiteral("ChartShowStatistics"), [this](bool shown) {
                             statisticsShown_ = shown;
                             ArrangeHeader(captionInPlot_);
                             plot_.replot();
                           });
  showStatistics_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
  showStatistics_->setCheckable(true);
  showStatistics_->setChecked(true);
  savePicture_ = action(QStringLiteral("Save &Picture..."), QStringLiteral("ChartSavePicture"),
                        [this] { SavePicture(false); });
  savePicture_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  savePictureAtSize_ =
      action(QStringLiteral("Save Picture at Si&ze..."), QStringLiteral("ChartSavePictureAtSize"),
             [this] { SavePicture(true); });
}

void PlotExplorer::ShowMenu(QPoint position) {
  auto* menu = new QMenu(&plot_);
  menu->setObjectName(QStringLiteral("ChartMenu"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  for (QAction* owned : ownerActions_) menu->addAction(owned);
  if (!ownerActions_.empty()) menu->addSeparator();
  // The owner's actions come first, set apart by a separator only when there are any.
  menu->addActions({resetView_, jumpToMinimum_, jumpToMaximum_, showStatistics_});
  menu->addSeparator();
  menu->addActions({savePicture_, savePictureAtSize_});
  menu->popup(plot_.mapToGlobal(position));
}

QList<QAction*> PlotExplorer::Commands() const {
  // These are the five actions that have shortcuts; saving at a chosen size is offered only in the
  // menu.
  return {resetView_, jumpToMinimum_, jumpToMaximum_, showStatistics_, savePicture_};
}

// A jump needs a value to jump to.
void PlotExplorer::EnableJumps() {
  // Only the first line's statistics decide whether the jumps are enabled.
  const bool anyValue = AllFrames(0).finiteCount != 0;
  jumpToMinimum_->setEnabled(anyValue);
  jumpToMaximum_->setEnabled(anyValue);
}

void PlotExplorer::SetDecimalSeparator(char separator) {
  separator_ = separator;
  // Forgetting the measured view makes the next replot measure again and write every value with
  // the new separator; otherwise an unchanged view returns early.
  measuredView_.reset();
}

void PlotExplorer::SetLines(std::vector<ExploredLine> lines) {
  // The whole-log statistics come with each line; the in-view ones stay empty until the next
  // replot measures them.
  lines_ = std::move(lines);
  facts_.clear();
  for (const ExploredLine& line : lines_) {
    const ChannelInfo& channel = Channels()[line.channel];
    facts_.push_back(
        {FromCodePage(channel.Name).trimmed(), FromCodePage(channel.Unit), line.allRows, {}});
  }
  // The overlay is given the lines before the statistics are built, so their counts refer to the
  // new lines.
  if (limits_ != nullptr) limits_->SetLines(lines_);
  measuredView_.reset();
  for (QCPItemTracer* marker : markers_) plot_.removeItem(marker);
  markers_.clear();
  // One marker per line, in the line's colour, on the line's own value axis, so its value lands on
  // the line.
  for (const ExploredLine& line : lines_) {
    auto* marker = new QCPItemTracer(&plot_);
    marker->setLayer(layer_);
    marker->setStyle(QCPItemTracer::tsCircle);
    marker->setSize(7);
    marker->setPen(QPen(line.series->pen().color(), 1.5));
    marker->setBrush(Qt::white);
    marker->position->setAxes(plot_.xAxis, line.series->valueAxis());
    marker->setVisible(false);
    markers_.push_back(marker);
  }
  readout_.reset();
  readoutText_->setVisible(false);
  PlaceFrameMark();
  // The table must exist before ArrangeHeader, which places it only when there are lines.
  BuildStatisticsTable();
  ArrangeHeader(captionInPlot_);
  EnableJumps();
  DescribeForScreenReader();
}

void PlotExplorer::RowsChanged(std::size_t keptRows) {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Only rows after keptRows are read again; the whole-log statistics are extended from what was
    // kept.
    facts_[i].all = MeasureGrownRows(lines_[i].series->Values(), facts_[i].all, keptRows);
  }
  // The in-view statistics are remeasured at the next replot, which this method does not start.
  measuredView_.reset();
  PlaceFrameMark();
  EnableJumps();
  DescribeForScreenReader();
}

void PlotExplorer::ShowLimits(LimitOverlay* overlay) {
  limits_ = overlay;
  // The overlay pointer is used at once, so it must not be null; each later change of limits
  // remeasures and replots to refresh the counts.
  limits_->SetLines(lines_);
  connect(limits_, &LimitOverlay::changed, this, [this] {
    measuredView_.reset();
    plot_.replot();
  });
}

void PlotExplorer::SetCaption(const QString& caption, bool inPlot) {
  caption_ = caption;
  captionInPlot_ = inPlot;
  captionElement_->setText(caption);
  ArrangeHeader(inPlot);
}

void PlotExplorer::MarkFrame(std::size_t frame) {
  // A frame outside the rows is kept, but its mark stays hidden; only the explorer's layer is
  // repainted.
  markedFrame_ = frame;
  PlaceFrameMark();
  layer_->replot();
  DescribeForScreenReader();
}

// Named by its lines, each with its unit; described by the marked frame's values and the
// statistics as they stand above the plot.
void PlotExplorer::DescribeForScreenReader() {
  QStringList lines;
  for (const ExploredLine& line : lines_)
    lines << FromCodePage(ChannelWithUnit(Channels()[line.channel]));
  plot_.setAccessibleName(QStringLiteral("Chart of ") +
                          (lines.isEmpty() ? QStringLiteral("no channel") : lines.join(", ")));
  QString description = MarkedValuesText();
  const QString statistics = StatisticsText();
  if (!statistics.trimmed().isEmpty())
    description += QStringLiteral("; ") + statistics.split('\n').join(QStringLiteral("; "));
  // The description is set only when its text differs.
  if (plot_.accessibleDescription() != description) plot_.setAccessibleDescription(description);
}

QString PlotExplorer::MarkedValuesText() const {
  const std::size_t frame = MarkedFrame();
  if (frame == 0) return QStringLiteral("no frame marked");
  const std::size_t row = RowOfFrame(frame);
  QStringList values;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Each value is prefixed by its line's name only when there are several lines, so a single
    // line reads "frame 12 marked: " followed by its value and unit.
    values << (lines_.size() > 1 ? facts_[i].name + QStringLiteral(" ") : QString()) +
                  ValueWithUnit(facts_[i], ValueOfRow(lines_[i].series->Values(), row));
  }
  return QStringLiteral("frame %1 marked: %2").arg(frame).arg(values.join(", "));
}

void PlotExplorer::PlaceFrameMark() {
  // Row 0 stands for no mark; the mark shows only for rows 1 to RowCount.
  const std::size_t row = markedFrame_ == 0 ? 0 : RowOfFrame(markedFrame_);
  const bool shown = row >= 1 && row <= RowCount();
  frameMark_->setVisible(shown);
  // A straight line through (x, 0) and (x, 1) is vertical and spans the whole plot.
  const double x = shown ? lines_.front().series->KeyOfRow(row) : 0.0;
  frameMark_->point1->setCoords(x, 0);
  frameMark_->point2->setCoords(x, 1);
}

std::size_t PlotExplorer::MarkedFrame() const {
  // A hidden mark counts as no mark, so callers never step or describe from a frame outside the
  // rows.
  return frameMark_->visible() ? markedFrame_ : 0;
}

std::size_t PlotExplorer::RowCount() const {
  // The first line's rows stand for every line's: the readout, the mark and the jumps all use its
  // keys.
  return lines_.empty() ? 0 : lines_.front().series->RowCount();
}

void PlotExplorer::Hover(QPointF position) {
  // The position is kept so that BeforeReplot can move the readout to the row under it when the
  // view changes.
  hoveredAt_ = position;
  ShowReadout(position);
  layer_->replot();
}

void PlotExplorer::EndHover() {
  // Without a hover there is nothing to hide and no repaint.
  if (!hoveredAt_) return;
  hoveredAt_.reset();
  HideReadout();
  layer_->replot();
}

// One row's values, read from the lines: the cost of a move does not grow with the rows.
void PlotExplorer::ShowReadout(QPointF position) {
  const std::size_t row = lines_.empty() ? 0 : lines_.front().series->RowNearest(position.x());
  if (row == 0) {
    HideReadout();
    return;
  }
  QString text = FrameAndTimeText(row);
  const bool named = lines_.size() > 1;
  const double key = lines_.front().series->KeyOfRow(row);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const float value = ValueOfRow(lines_[i].series->Values(), row);
    text += QLatin1Char('\n') + (named ? facts_[i].name + QStringLiteral(": ") : QString()) +
            ValueWithUnit(facts_[i], value);
    // A NaN value hides its marker, so a cell without data shows only in the text.
    markers_[i]->position->setCoords(key, value);
    markers_[i]->setVisible(IsDrawable(value));
  }
  readoutText_->setText(text);
  const QRect area = plot_.axisRect()->rect();
  const double x = plot_.xAxis->coordToPixel(key);
  const QMargins padding = readoutText_->padding();
  const int width =
      QFontMetrics(readoutText_->font()).boundingRect(QRect(), Qt::AlignLeft, text).width() +
      padding.left() + padding.right();
  const bool onLeftHalf = x < area.center().x();
  // The readout goes right of the row on the left half and left of it on the right half. On a plot
  // 800 pixels wide, a row at x = 600 with text 150 wide starts at 600 - 10 - 150 = 440.
  const double left = onLeftHalf ? x + kReadoutGap : x - kReadoutGap - width;
  // The readout stays within the plot; one wider than the plot shows its start.
  readoutText_->position->setCoords(std::max(0.0, std::min(left, double(plot_.width() - width))),
                                    area.top() + 4);
  readoutText_->setVisible(true);
  readout_ = Readout{FrameOfRow(row), text};
}

void PlotExplorer::HideReadout() {
  readout_.reset();
  readoutText_->setVisible(false);
  for (QCPItemTracer* marker : markers_) marker->setVisible(false);
}

void PlotExplorer::ChooseFrameAt(QPointF position) {
  const std::size_t row = lines_.empty() ? 0 : lines_.front().series->RowNearest(position.x());
  // The mark before the click is remembered so that a double click can restore it.
  markedBeforeClick_ = markedFrame_;
  if (row != 0) emit frameChosen(FrameOfRow(row));
}

// A double click shows every frame and leaves the frame shown as it was before its first click.
void PlotExplorer::TakeBackChosenFrame() {
  // Nothing is emitted when no frame was marked before or the mark did not change.
  if (markedBeforeClick_ != 0 && markedBeforeClick_ != markedFrame_) {
    emit frameChosen(markedBeforeClick_);
  }
}

// A frame outside the view is brought into it.
void PlotExplorer::JumpTo(std::size_t row) {
  // A row outside 1 to RowCount is ignored; the view is centred only when the row's key is out of
  // view.
  if (row == 0 || row > RowCount()) return;
  const double key = lines_.front().series->KeyOfRow(row);
  if (!plot_.xAxis->range().contains(key)) navigator_.CenterOn(key);
  emit frameChosen(FrameOfRow(row));
}

// Anything that changes the view replots: the frames in view are measured then, once per view,
// and the readout follows the rows under a pointer that stayed where it was.
void PlotExplorer::BeforeReplot() {
  MeasureFramesInView();
  FitStatisticsToWidth();
  if (hoveredAt_) ShowReadout(*hoveredAt_);
}

void PlotExplorer::MeasureFramesInView() {
  if (lines_.empty()) return;
  const std::pair view = lines_.front().series->RowsWithin(plot_.xAxis->range());
  const auto [first, last] = view;
  // The view is compared as a pair of first and last rows; an unchanged pair means nothing to
  // measure.
  if (measuredView_ == view) return;
  measuredView_ = view;
  const bool everyRow = first == 1 && last == RowCount();
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // When the view covers every row, the whole-log statistics are reused instead of reading the
    // rows again.
    facts_[i].inView =
        everyRow ? facts_[i].all : MeasureRows(lines_[i].series->Values(), first, last);
  }
  ShowStatistics();
}

const ValueStatistics& PlotExplorer::AllFrames(std::size_t line) const {
  static const ValueStatistics kNone;
  // An index out of range gets a shared default statistics instead of failing, so callers with no
  // lines need no check of their own.
  return line < facts_.size() ? facts_[line].all : kNone;
}

const ValueStatistics& PlotExplorer::FramesInView(std::size_t line) const {
  static const ValueStatistics kNone;
  return line < facts_.size() ? facts_[line].inView : kNone;
}

QString PlotExplorer::ValueWithUnit(const LineFacts& facts, float value) const {
  return QString::fromStdString(ValueText(value, separator_)) + QLatin1Char(' ') + facts.unit;
}

// Lines of the same count give a table of the same cells: their texts are written anew on the
// next redraw.
void PlotExplorer::BuildStatisticsTable() {
  // Each line has two rows of cells, one for all frames and one for the frames in view.
  if (statisticsCells_.size() == 2 * lines_.size()) return;
  statisticsTable_->clear();
  statisticsTable_->simplify();
  statisticsCells_.clear();
  // A single line needs no name: the caption names it.
  const std::size_t firstColumn = lines_.size() > 1 ? 0 : 1;
  for (std::size_t row = 0; row < 2 * lines_.size(); ++row) {
    std::array<QCPTextElement*, kStatisticsColumns>& cells = statisticsCells_.emplace_back();
    for (std::size_t column = firstColumn; column < kStatisticsColumns; ++column) {
      cells[column] = MakeLeftText(plot_, plot_.font(), QMargins(4, 0, 12, 0));
      cells[column]->setSizeConstraintRect(QCPLayoutElement::scrOuterRect);  // its column's width
    }
  }
  // The cells start on one line (no breaks); FitStatisticsToWidth rearranges them before the
  // replot paints.
  PlaceStatistics(CellPlaces(0, kStatisticsColumns - firstColumn), 0);
}

// A row of cells too wide for the plot goes on in lines below, indented by the name's column, so
// that every text is read whole. Each column is as wide as its widest cell, so that the rows'
// lines stand aligned.
void PlotExplorer::FitStatisticsToWidth() {
  if (statisticsCells_.empty()) return;
  // Column 0 is null in every row when the table shows a single line.
  const std::size_t firstColumn = statisticsCells_.front()[0] == nullptr ? 1 : 0;
  std::vector<int> widths(kStatisticsColumns - firstColumn, 0);
  for (const auto& cells : statisticsCells_) {
    for (std::size_t c = 0; c < widths.size(); ++c) {
      const auto* cell = static_cast<const QCPLayoutElement*>(cells[firstColumn + c]);
      // A column's width is the widest minimum outer width among its cells, so the same column
      // lines up in every row.
      widths[c] = std::max(widths[c], cell->minimumOuterSizeHint().width());
    }
  }
  for (const auto& cells : statisticsCells_) {
    for (std::size_t c = 0; c < widths.size(); ++c)
      cells[firstColumn + c]->setMinimumSize(widths[c], 0);
  }
  const QMargins margins = statisticsTable_->margins();
  const int room = plot_.viewport().width() - margins.left() - margins.right();
  // With names shown, wrapped lines start under the scope column.
  const int indent = firstColumn == 0 ? widths.front() : 0;
  const std::vector<CellPlace> places = FittingPlaces(widths, indent, room);
  // The grids are rebuilt only when the arrangement changed, since PlaceStatistics makes every
  // line's grid anew.
  if (places != statisticsPlaces_ || indent != statisticsIndent_) PlaceStatistics(places, indent);
}

// Each row's cells at `places` (its columns from the first one shown): a grid of its own for each
// line of each row, rows one under another.
void PlotExplorer::PlaceStatistics(const std::vector<CellPlace>& places, int indent) {
  for (const auto& cells : statisticsCells_) {
    // The cells are taken out of the old grids first; clearing a QCP layout deletes the elements
    // still in it.
    for (QCPTextElement* cell : cells)
      if (cell != nullptr && cell->layout() != nullptr) cell->layout()->take(cell);
  }
  statisticsTable_->clear();  // the lines' grids, empty now
  statisticsTable_->simplify();
  const int lines = places.back().line + 1;
  // The shown columns are the last places.size() ones, so a single line starts at column 1.
  const std::size_t firstColumn = kStatisticsColumns - places.size();
  for (std::size_t row = 0; row < statisticsCells_.size(); ++row) {
    for (int line = 0; line < lines; ++line) {
      auto* cells = new QCPLayoutGrid;
      cells->setColumnSpacing(0);
      cells->setMargins(QMargins(line == 0 ? 0 : indent, 0, 0, 0));
      // Each row of cells takes `lines` rows of the table: with two lines, row 1's second line is
      // table row 3.
      statisticsTable_->addElement(static_cast<int>(row) * lines + line, 0, cells);
      for (std::size_t c = 0; c < places.size(); ++c) {
        if (places[c].line == line)
          cells->addElement(0, places[c].column, statisticsCells_[row][firstColumn + c]);
      }
      // The columns are as wide as their texts; the last one takes the rest.
      for (int column = 0; column < cells->columnCount(); ++column)
        cells->setColumnStretchFactor(column, column + 1 == cells->columnCount() ? 1.0 : 1e-6);
    }
  }
  statisticsPlaces_ = places;
  statisticsIndent_ = indent;
}

void PlotExplorer::ShowStatistics() {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const LineFacts& facts = facts_[i];
    const ValueStatistics& inView = facts.inView;
    // The view's scope reads, for instance, "in view 120 to 480 (361)", with 0 to 0 when no row is
    // in view.
    const QString scopes[] = {QStringLiteral("all %1 frames").arg(facts.all.RowCount()),
                              QStringLiteral("in view %1 to %2 (%3)")
                                      .arg(inView.RowCount() == 0 ? 0 : FrameOfRow(inView.firstRow))
                                      .arg(inView.RowCount() == 0 ? 0 : FrameOfRow(inView.lastRow))
                                      .arg(inView.RowCount()) +
                                  TimeSpanInView(inView)};
    const ValueStatistics* measured[] = {&facts.all, &inView};
    // The in-view rows are those just measured, so this is called only after MeasureFramesInView
    // has set them.
    const std::pair<std::size_t, std::size_t> rows[] = {{1, RowCount()}, *measuredView_};
    for (std::size_t scope = 0; scope < 2; ++scope) {
      const ValueStatistics& over = *measured[scope];
      const bool anyValue = over.finiteCount != 0;
      // The name is written only on a line's first row, and cells with nothing to say get empty
      // text.
      const QString texts[kStatisticsColumns] = {
          scope == 0 ? facts.name : QString(),
          scopes[scope],
          anyValue ? QStringLiteral("min ") + ValueWithUnit(facts, over.minimum)
                   : QStringLiteral("no value"),
          anyValue ? QStringLiteral("max ") + ValueWithUnit(facts, over.maximum) : QString(),
          anyValue ? QStringLiteral("mean ") + ValueWithUnit(facts, static_cast<float>(over.Mean()))
                   : QString(),
          over.notFiniteCount == 0
              ? QString()
              : QStringLiteral("%1 not finite, left out").arg(over.notFiniteCount),
          limits_ != nullptr ? limits_->CountsText(i, rows[scope].first, rows[scope].second)
                             : QString()};
      const std::array<QCPTextElement*, kStatisticsColumns>& cells =
          statisticsCells_[2 * i + scope];
      for (std::size_t column = 0; column < kStatisticsColumns; ++column) {
        if (cells[column] != nullptr) cells[column]->setText(texts[column]);
      }
    }
  }
  DescribeForScreenReader();
}

QString PlotExplorer::FrameAndTimeText(std::size_t row) const {
  const QString frame = QStringLiteral("frame %1").arg(FrameOfRow(row));
  const FrameTime time = lines_.front().series->Keys().TimeAt(row - 1);
  // The time is added only when the frame has one: "frame 12" or "frame 12, " and its time.
  return time.HasTime() ? frame + QStringLiteral(", ") + ShownTime(time) : frame;
}

// The times of the first and the last frame in view that have one, when any has.
QString PlotExplorer::TimeSpanInView(const ValueStatistics& inView) const {
  if (!timeSpanShown_ || lines_.empty() || inView.RowCount() == 0) return {};
  const FrameKeys& keys = lines_.front().series->Keys();
  if (!keys.AnyTime()) return {};
  std::size_t first = inView.firstRow;
  while (first <= inView.lastRow && !keys.TimeAt(first - 1).HasTime()) ++first;
  if (first > inView.lastRow) return {};
  std::size_t last = inView.lastRow;
  while (!keys.TimeAt(last - 1).HasTime()) --last;
  return QStringLiteral(", ") + TimeSpanText(keys.TimeAt(first - 1), keys.TimeAt(last - 1));
}

QString PlotExplorer::StatisticsText() const {
  QStringList rows;
  for (const auto& cells : statisticsCells_) {
    QStringList row;
    for (const QCPTextElement* cell : cells) {
      // Empty cells are left out, and the others are joined with two spaces.
      if (cell != nullptr && !cell->text().isEmpty()) row << cell->text();
    }
    rows << row.join(QStringLiteral("  "));
  }
  return rows.join(QLatin1Char('\n'));
}

// The caption and the statistics stand in rows of their own above the plotted area.
void PlotExplorer::ArrangeHeader(bool withCaption) {
  QCPLayoutGrid* layout = plot_.plotLayout();
  for (QCPLayoutElement* element : {static_cast<QCPLayoutElement*>(captionElement_),
                                    static_cast<QCPLayoutElement*>(statisticsTable_)}) {
    // Each element is taken out only when it is in this layout, so a second call does not take it
    // twice.
    if (element->layout() == layout) layout->take(element);
    element->setVisible(false);  // out of the layout, its place is not known
  }
  // Simplify removes the empty rows left behind.
  layout->simplify();
  int row = 0;
  const auto place = [layout, &row](QCPLayoutElement* element) {
    // Each element is inserted at the top in turn, so the caption stands above the table and both
    // stand above the plotted area.
    layout->insertRow(row);
    layout->addElement(row++, 0, element);
    element->setVisible(true);
  };
  if (withCaption) place(captionElement_);
  // An empty table would narrow the plot to nothing: a grid without cells has no width to give.
  if (statisticsShown_ && !lines_.empty()) place(statisticsTable_);
}

void PlotExplorer::SavePicture(bool chooseSize) {
  QWidget* parent = plot_.window();
  // The picture is the size of the plot on screen unless a size is chosen; cancelling either
  // dialog saves nothing.
  QSize size = plot_.size();
  if (chooseSize) {
    const std::optional<QSize> chosen = dialogs_.ChoosePictureSize(parent, size);
    if (!chosen) return;
    size = *chosen;
  }
  const QString path = dialogs_.ChoosePictureFile(parent, pictureName_, PictureKindsToSave());
  if (path.isEmpty()) return;
  hoveredAt_.reset();  // the pointer is on the menu, not on a frame
  HideReadout();
  // The picture always has the caption and never the readout; the screen's own header is restored
  // afterwards.
  ArrangeHeader(true);
  const std::optional<QString> error = SavePlotPicture(plot_, path, size);
  ArrangeHeader(captionInPlot_);
  // The replot lays the plot out again at its screen size before any warning is shown.
  plot_.replot();
  if (error) dialogs_.WarnPictureNotSaved(parent, *error);
}

}  // namespace tolvane

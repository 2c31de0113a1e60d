#pragma once

#include <qcustomplot.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "model/frame_views.h"

namespace tolvane {

// Draws a channel's values as one line, each frame at its key (FrameKeys). With more frames in
// view than the plot has pixel columns, each column draws the first, lowest, highest and last
// value of its frames, so the line costs the same for a million frames as for a thousand and no
// minimum or maximum disappears. Values that are not drawable (NaN, infinite) break the line.
// Frames are counted here as rows from 1: row r is value index r - 1.
class RowSeries : public QCPAbstractPlottable {
 public:
  RowSeries(QCPAxis* keyAxis, QCPAxis* valueAxis);

  // The values drawn and the keys they stand at, of the same frames.
  void SetData(ChannelValues values, FrameKeys keys);

  // Rows of at most this many are drawn with a dot on each value, unless marks are off (a line
  // among many, where dots would crowd).
  static constexpr std::size_t kMarkedRowsLimit = 200;
  void SetRowMarks(bool marked) { marksRows_ = marked; }

  // The line for the axes' current key range and the plot's width: collected again only when
  // these changed or after ForgetLine, so that a redraw that first asks for the line's value
  // range reads the values once. A NaN value in it marks a break.
  const std::vector<QPointF>& Line();
  // The values changed: the line must be collected again.
  void ForgetLine() { collectedFor_.reset(); }
  // The lowest and highest drawable value of the line; found is false when there is none.
  QCPRange LineValueRange(bool& found);

  const std::vector<QPointF>& DrawnLine() const { return line_; }

  const ChannelValues& Values() const { return values_; }
  const FrameKeys& Keys() const { return keys_; }
  std::size_t RowCount() const { return values_.size(); }
  // The key of row `row`.
  double KeyOfRow(std::size_t row) const { return keys_[row - 1]; }
  // The row whose key is nearest to the pixel column `x`; 0 without rows.
  std::size_t RowNearest(double x) const;
  // The first and the last row whose keys lie within `keys`; first > last when none does.
  std::pair<std::size_t, std::size_t> RowsWithin(const QCPRange& keys) const;

  // The rows a line covers and the pixel columns it is drawn over.
  struct Span {
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t columns = 0;
    std::size_t Rows() const { return last - first + 1; }
    // More rows than twice the columns are drawn thinned, a pixel column at a time.
    bool Thinned() const { return Rows() > 2 * columns; }
    bool operator==(const Span&) const = default;
  };
  // The rows the line covers for the axes' current key range and the plot's width.
  std::optional<Span> CurrentSpan() const;
  // Calls `visit(begin, end)` for each pixel column of a thinned span that holds rows, with the
  // rows from `begin` to before `end`: a column takes the rows whose keys fall within it, so that
  // it spans the same length of the axis wherever the frames stand along it.
  template <typename Visit>
  void ForEachPixelColumn(const Span& span, Visit&& visit) const {
    const double low = KeyOfRow(span.first);
    const double width = (KeyOfRow(span.last) - low) / static_cast<double>(span.columns);
    std::size_t begin = span.first;
    for (std::size_t column = 1; column <= span.columns && begin <= span.last; ++column) {
      const std::size_t end =
          column == span.columns
              ? span.last + 1
              : std::clamp(keys_.FirstNotBelow(low + width * static_cast<double>(column)) + 1,
                           begin, span.last + 1);
      if (end == begin) continue;
      visit(begin, end);
      begin = end;
    }
  }

  double selectTest(const QPointF& pos, bool onlySelectable, QVariant* details) const override;
  QCPRange getKeyRange(bool& foundRange, QCP::SignDomain inSignDomain) const override;
  QCPRange getValueRange(bool& foundRange, QCP::SignDomain inSignDomain,
                         const QCPRange& inKeyRange) const override;

 protected:
  void draw(QCPPainter* painter) override;
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override;

 private:
  void CollectEveryRow(const Span& span);
  void CollectPixelColumns(const Span& span);
  void DrawLine(QCPPainter* painter, bool markRows) const;

  ChannelValues values_;
  FrameKeys keys_;
  std::vector<QPointF> line_;  // (row, value); a NaN value marks a break in the line
  std::optional<Span> collectedFor_;
  bool marksRows_ = true;
};

// Ticks on whole keys only: a frame's key is its number, there is no frame between two.
class WholeRowTicker : public QCPAxisTicker {
 protected:
  double getTickStep(const QCPRange& range) override;
};

// The key range that shows every frame of `keys` whole; 0 to 1 without frames.
QCPRange EveryRowRange(const FrameKeys& keys);

// The one rule for a view of frames when frames are added after the frame keyed
// `lastKeyBefore` and the last is now keyed `lastKeyNow`: a view that showed the last frame moves
// along with the frames added, any other stays where it is. (A view of every frame shows every
// frame again; that is the caller's.)
QCPRange FollowedView(const QCPRange& view, double lastKeyBefore, double lastKeyNow);

// A value range that shows every drawable value of the lines of `series` as they are collected
// for the current view, with a margin; 0 to 1 when there is none.
QCPRange PaddedValueRange(const std::vector<RowSeries*>& series);

}  // namespace tolvane

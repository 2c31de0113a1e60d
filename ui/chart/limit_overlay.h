#pragma once

#include <qcustomplot.h>

#include <QObject>
#include <QPointF>
#include <QString>
#include <cstddef>
#include <vector>

#include "model/limit_states.h"
#include "plot_explorer.h"

namespace tolvane {

class LogDocument;
class RowSeries;

// The values of one line of a plot that are out of limits, each marked on the line: a yellow
// dot, or a larger red diamond over it. Where the line is thinned to pixel columns, a column
// whose frames go out of limits on a side marks its value furthest out on that side (which is
// out on that side too), red when any of those frames is red, so that a single red frame among a
// million still shows. Drawn above the line, within the plotted area.
class OutOfLimitPoints : public QCPLayerable {
 public:
  OutOfLimitPoints(RowSeries& series, const LimitStates& states, std::size_t channel);

  struct Mark {
    QPointF at;  // key and value
    LimitState state;
  };
  // The marks as last drawn.
  const std::vector<Mark>& Drawn() const { return marks_; }
  std::size_t Channel() const { return channel_; }

 protected:
  void applyDefaultAntialiasingHint(QCPPainter* painter) const override;
  QRect clipRect() const override;
  void draw(QCPPainter* painter) override;

 private:
  void Collect();
  void MarkEveryRow(std::size_t first, std::size_t last);
  void MarkColumn(std::size_t begin, std::size_t end);
  double Drawable(float value) const;

  RowSeries& series_;
  const LimitStates& states_;
  const std::size_t channel_;
  std::vector<Mark> marks_;
};

// The operator's limits on a plot of a document's channels: each line's bounds drawn across the
// plot on the line's value axis (red dashes, yellow dots, each named at its right end), the
// values out of limits marked (OutOfLimitPoints), and the frames in red and in yellow counted for
// the statistics. It follows the document's limits and tells when they changed.
class LimitOverlay : public QObject {
  Q_OBJECT

 public:
  LimitOverlay(QCustomPlot& plot, const LogDocument& document);

  // The lines shown, which draw channels of the document's frames.
  void SetLines(const std::vector<ExploredLine>& lines);
  // Line `line`'s frames in red and in yellow among its rows `first` to `last` (from 1), as the
  // statistics write them; empty when its channel has no limits.
  QString CountsText(std::size_t line, std::size_t first, std::size_t last) const;

  const std::vector<OutOfLimitPoints*>& Marks() const { return marks_; }
  // The bound lines drawn, each named as at its end ("red high", "Battery 1 yellow low",
  // "internal Temp 2, internal Temp 6 yellow high").
  QStringList BoundNames() const;

 signals:
  // The limits changed: what the overlay draws and counts is new.
  void changed();

 private:
  void Draw();
  void Clear();
  void DrawBound(QCPAxis* axis, Bound bound, float value, const QString& channel);

  QCustomPlot& plot_;
  const LogDocument& document_;
  std::vector<ExploredLine> lines_;
  std::vector<OutOfLimitPoints*> marks_;
  // A bound drawn once for every line on the same axis with that bound: its name names them all.
  struct DrawnBound {
    QCPAxis* axis;
    Bound bound;
    float value;
    QStringList channels;  // none when the plot has one line
    QCPItemStraightLine* line;
    QCPItemText* name;
  };
  std::vector<DrawnBound> bounds_;
};

}  // namespace tolvane

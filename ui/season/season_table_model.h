#pragma once

#include <QAbstractTableModel>
#include <cstddef>
#include <vector>

#include "season_document.h"

namespace tolvane {

// The season's table: a row per log in season order, with its name, frames, first and last
// time, for the chosen channel its lowest, mean and highest value and its frames in red and
// yellow (counted while some bound is set), and a note (why a log could not be read). Each cell
// sorts by a number of its own (kSortRole): a log's name by its place in season order, a cell
// without a number first. It follows the season document's changes.
class SeasonTableModel : public QAbstractTableModel {
 public:
  enum Column { kLog, kFrames, kFirstTime, kLastTime, kMin, kMean, kMax, kRed, kYellow, kNote };
  static constexpr int kSortRole = Qt::UserRole + 1;

  SeasonTableModel(const SeasonDocument& season, char decimalSeparator, QObject* parent);

  void ChooseChannel(std::size_t channel);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  void CountEveryLog();
  void ShowLog(std::size_t log);
  QVariant Text(std::size_t log, int column) const;
  QString SpokenCell(std::size_t log, int column) const;
  double SortKey(std::size_t log, int column) const;
  QVariant LimitData(std::size_t log, int column, int role) const;

  const SeasonDocument& season_;
  char separator_;
  std::size_t channel_ = 0;
  std::vector<LogFigures> figures_;  // per log, of the chosen channel
};

}  // namespace tolvane

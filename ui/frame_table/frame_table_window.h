#pragma once

#include <QWidget>
#include <cstddef>
#include <optional>

#include "model/frame_filter.h"
#include "model/frame_store.h"
#include "model/limits.h"

class QLabel;
class QLineEdit;
class QTableView;
class QPushButton;

namespace tolvane {

class FrameTableModel;
class SpokenNotice;
class UserLimits;

// A separate, resizable window with the open log's frames as a table (FrameTableModel): sorted
// by a click on a column's header, filtered by conditions typed above it, rows copied as CSV
// (Ctrl+C) or the rows shown written to a CSV file. Choosing a row tells the main window
// (frameChosen); the main window's frame is selected and scrolled to (ShowFrame). With limits
// set, the filter offers "out of limits"; Escape closes the window.
class FrameTableWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FrameTableWindow(QWidget* parent = nullptr);

  void SetDecimalSeparator(char separator);
  // Shows the frames of `store` (none with nullptr) from the top, with neither sort nor filter.
  void SetFrames(const FrameStore* store);
  // The store's frames from frame `firstFrame` on were added or changed.
  void FramesAdded(std::size_t firstFrame);
  // The main window shows frame `frame`: its row is selected and scrolled to, when shown.
  void ShowFrame(std::size_t frame);
  // The limits "out of limits" is judged by; with no bound set it is not offered, and a filter
  // in force that asks for it lets no frame through until limits are set again.
  void SetLimits(const Limits& limits);
  // Judges by the user's limits from now on, as they change.
  void WatchLimits(const UserLimits& limits);

  // Applies the filter text, or refuses it beside the field and keeps the filter in force.
  bool ApplyFilterText(const QString& text);
  // Puts the selected rows on the clipboard as CSV, header first.
  void CopySelectedRows();
  // The entries of the rows shown, in their order.
  std::vector<std::uint32_t> ShownEntries() const;

  FrameTableModel& Model() const { return *model_; }
  QTableView& Table() const { return *table_; }
  QLineEdit& FilterField() const { return *filterField_; }
  QLabel& FilterRefusal() const { return *refusal_; }
  QLabel& ShownCount() const { return *count_; }
  QPushButton& OutOfLimitsButton() const { return *outOfLimits_; }

 signals:
  void frameChosen(std::size_t frame);
  void exportShownRowsRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildActions();
  void BuildOutOfLimitsMenu();
  void NameForScreenReaders(QLabel* filterLabel, QWidget* exportRows);
  // Adds `condition` to the filter text with "and" and applies it.
  void AddCondition(const QString& condition);
  void ShowLimitsNote();
  void OnCurrentRowChanged(int row);
  // Whether the frame is shown, and then selected and scrolled to.
  bool SelectRowOf(std::size_t frame);
  // The frame in hand selected and in view, or without it the rows from the top.
  void SelectFrameInHand();
  void ShowCount();
  QString RefusalText(const QString& text, const FilterTextError& error) const;

  FrameTableModel* model_;
  QTableView* table_;
  QLineEdit* filterField_;
  QLabel* refusal_;
  QLabel* count_;
  QPushButton* outOfLimits_;
  SpokenNotice* notice_;  // the filter's count and refusals, spoken
  char separator_ = '.';
  std::optional<std::size_t> frame_;  // the frame chosen here or shown by the main window
  bool following_ = false;            // selecting the main window's frame: not told back
  bool choosing_ = false;  // telling the main window a row's frame: its answer selects nothing
};

}  // namespace tolvane

#pragma once

#include <QString>
#include <QWidget>
#include <cstddef>

#include "scan/season.h"
#include "season_table_model.h"
#include "ui/common/background_work.h"

class QComboBox;
class QLabel;
class QSortFilterProxyModel;
class QTableView;

namespace tolvane {

class SeasonDocument;
class SeasonPassTrend;
class SeasonTrend;
class UserDialogs;

// A separate, resizable window over a season of logs (its SeasonDocument, which it owns): the
// season's table (SeasonTableModel), sortable by any column, its red and yellow columns shown
// while some bound is set; the trend of the chosen channel, over every frame (SeasonTrend) or a
// mark per pass (SeasonPassTrend), whose click asks for that log and frame in the main window
// (frameChosen); what the user should know about the
// folder watched; and File > Export Season CSV… and Export Table….
class SeasonWindow : public QWidget {
  Q_OBJECT

 public:
  SeasonWindow(Season season, UserDialogs& dialogs, char decimalSeparator, QWidget* parent);
  ~SeasonWindow() override;

  SeasonDocument& Document() const { return *season_; }
  void ChooseChannel(std::size_t channel);
  std::size_t Channel() const { return channel_; }

  QTableView& Table() const { return *table_; }
  const SeasonTableModel& TableModel() const { return *model_; }
  SeasonTrend& Trend() const { return *trend_; }
  SeasonPassTrend& PassTrend() const { return *passTrend_; }
  // What the user should know about the folder watched; empty while all is well.
  const QLabel& FollowNote() const { return *followNote_; }

  // File > Export Season CSV…: every frame of every log in one CSV file, a "log" column first.
  void ExportSeasonCsv();
  // File > Export Table…: the table as shown, in its order, as a CSV file.
  void ExportTable();

 signals:
  // The user clicked the trend at `frame` of the log at `logPath`.
  void frameChosen(const std::string& logPath, std::size_t frame);

 private:
  void BuildMenu();
  // Where a file made of the season is first offered: in the first log's folder.
  QString OfferedPath(const QString& name) const;
  // The CSV file the user chose in a dialog titled `title`, first offering `offeredName`; empty
  // when the dialog was cancelled or the file chosen is a log of the season, which is refused.
  QString ChooseExportPath(const QString& title, const QString& offeredName);
  void BuildTable();
  void ShowTitle();
  void FitColumns();

  SeasonDocument* season_;
  UserDialogs& dialogs_;
  std::size_t channel_ = 0;

  QComboBox* channels_;
  SeasonTableModel* model_;
  QSortFilterProxyModel* sorted_;
  QTableView* table_;
  SeasonTrend* trend_;
  SeasonPassTrend* passTrend_;
  QLabel* followNote_;
  BackgroundWork work_;
};

}  // namespace tolvane

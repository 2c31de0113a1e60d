#pragma once

#include <QMainWindow>
#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "chart/chart_grid.h"
#include "csv_export_command.h"
#include "log_drop.h"
#include "model/channel_table.h"
#include "model/frame_store.h"
#include "model/limits.h"
#include "scan_runner.h"
#include "ui/common/user_dialogs.h"

class QAction;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace tolvane {

class ChartExplorer;
class ChartGrid;
class FrameListModel;
class FrameNavigator;
class FrameViewAccess;
class FrameTableWindow;
class LimitMark;
class LogDocument;
class TopRow;
struct ControlSpec;
class UserLimits;

// The main window: opens a log, pages through its frames, shows each frame's values, raw text
// and status bytes, and plots the chosen channel over all frames.
class Form1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit Form1(std::unique_ptr<UserDialogs> dialogs = std::make_unique<DesktopDialogs>(),
                 LogScanner scanner = ScanLog, QWidget* parent = nullptr);
  ~Form1() override;

  // Values are written with the user's locale's decimal separator; tests choose another.
  void SetDecimalSeparator(char separator);
  void SetProgressDelay(std::chrono::milliseconds delay) {
    scanRunner_.SetProgressDelay(delay);
    csvExport_.SetProgressDelay(delay);
  }
  void SetCsvExporter(CsvExporter exporter) { csvExport_.SetExporter(std::move(exporter)); }

  // The open log, which every view of the window reads and listens to.
  LogDocument& Document() const { return *document_; }
  const FrameStore& Frames() const;
  // The limits in force, read from the user's limits file at start and changed by Settings >
  // Limits; other windows showing limits take them from here.
  UserLimits& SharedLimits() const { return *limits_; }

  // View > Frame Table: the window of the frames as a table, opened once and then raised.
  void OpenFrameTable();
  FrameTableWindow* FrameTable() const { return frameTable_; }

  // The Open Text File command: the Open dialog chooses the log, OpenLog opens it.
  void OpenTextFile();
  // Opens a log as the Open command does once the dialog has given its path: the panel refresh,
  // the path in the path box, the scan, the after-scan sequence and any message. Does nothing
  // while the window is busy.
  void OpenLog(const std::string& logPath);
  // While a log is being opened, to the end of its after-scan sequence (which lets pending events
  // in), and while an export's threads read the frames, no log is opened and the window stays.
  bool IsBusy() const {
    return opening_ || scanRunner_.Running() || csvExport_.Running() || seasonWork_.Running();
  }

  // The Open Season command: the dialog chooses a folder or several logs, OpenSeason opens them.
  void OpenSeasonCommand();
  // Opens a season of logs (paths as the system's bytes) in a window of its own: the logs of a
  // folder given alone, or the files given. One file alone is opened in this window, as the Open
  // command opens it. The logs are read side by side with progress and Cancel; the reports beside
  // them are written when Write TLM File is checked, as opening each alone writes them. While
  // Follow Log is checked, the season's newest log is followed and a folder's new logs join the
  // season. Does nothing while the window is busy.
  void OpenSeason(const std::vector<std::string>& paths);

 signals:
  void infoRequested();
  // The frame view shows frame `frame`.
  void frameShown(std::size_t frame);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  // Opening a log or a season, as a drop or File > Open Recent asks.
  DropActions OpeningActions();
  void TellSettingsTrouble();
  void BuildControls();
  QWidget* MakeControl(const ControlSpec& spec, QWidget* parent);
  void CollectChannelControls(QWidget* client);
  void ConnectControls();
  void SetTabOrder();
  void AddChartCommands();
  void EnableLogCommands();
  // The Reload command: opens the log whose frames are shown once more.
  void ReloadLog();

  void RefreshPanel();
  void BeginOpen(const QString& logPath);
  void ShowInPathBox(const QString& text, const QString& toolTip);
  void ShowHeldLogInPathBox();
  void ExportCsv();
  void ShowFrameListEntries(std::size_t count);
  void WidenListForEntries(std::size_t count);
  ScanResult ScanIntoDocument(const std::string& logPath);
  void RestorePreviousLog(int keptEntry);
  void FinishScan();
  void TellScanOutcome(const ScanResult& result, const QString& logPath);

  void OnFrameSelected(int entry);
  void ShowPosition(int entry);
  void SelectFrame(std::size_t frameNumber);
  void ShowFrame(std::size_t frameNumber);
  void ShowFrameTime(std::size_t frameNumber, FrameTime time);
  void OnChannelClicked(int channel);
  void SelectChannel(int channel);
  void PlotChannel(int channel);
  QString ChartCaption(int channel) const;

  void ShowFollowedFrames(std::size_t firstFrame);
  void ExportShownRows();
  // The logs of a season's paths, as the core names files; empty after telling the user why
  // there are none.
  std::vector<std::string> SeasonLogs(const std::vector<std::string>& paths);
  void ShowSeasonFrame(const std::string& logPath, std::size_t frame);

  void ReadUserLimitsAtStart();
  void EditLimits();
  void ShowLimitMarks();
  void GoToLimitRise(bool forward, bool anyChannel = false);
  void TellBeside(QWidget* control, const QString& note);

  std::unique_ptr<UserDialogs> dialogs_;
  ScanRunner scanRunner_;
  CsvExportCommand csvExport_;
  BackgroundWork seasonWork_;
  UserLimits* limits_;
  LogDocument* document_;
  char separator_;
  bool opening_ = false;
  // The channel the chart shows, of the document's frames; none before a plot of these frames.
  std::optional<int> plotted_;
  QString exportNote_;  // where the frames held were last exported, for the path box's tooltip
  // What Reload keeps when the log read again is the same log grown.
  struct Place {
    int entry;
    int channel;
    std::optional<VisibleRange> view;
  };
  std::optional<Place> reloadPlace_;

  QAction* reload_ = nullptr;
  QAction* exportCsv_ = nullptr;
  QAction* writeTlmFile_ = nullptr;
  QAction* followLog_ = nullptr;
  QLineEdit* rawFrameBox_ = nullptr;  // Text3 element 0
  QLineEdit* pathBox_ = nullptr;      // Text3 element 1
  QLineEdit* statusBox_ = nullptr;    // Text3 element 2
  QComboBox* frameSelector_ = nullptr;
  FrameListModel* frameList_ = nullptr;
  QLineEdit* positionIndicator_ = nullptr;
  QGroupBox* chartFrame_ = nullptr;
  ChartGrid* chart_ = nullptr;
  ChartExplorer* chartExplorer_ = nullptr;
  QButtonGroup* channelGroup_ = nullptr;
  std::unique_ptr<TopRow> topRow_;
  FrameNavigator* frameNavigator_ = nullptr;
  FrameViewAccess* access_ = nullptr;
  FrameTableWindow* frameTable_ = nullptr;
  std::array<QRadioButton*, kChannelCount> channelButtons_{};  // Option1
  std::array<QLabel*, kChannelCount> nameLabels_{};            // Label1
  std::array<QLineEdit*, kChannelCount> valueBoxes_{};         // Text1
  std::array<QLabel*, kChannelCount> unitLabels_{};            // Label2
  std::array<LimitMark*, kChannelCount> limitMarks_{};         // over the value boxes
};

}  // namespace tolvane

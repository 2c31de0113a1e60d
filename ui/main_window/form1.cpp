#include "form1.h"

#include <qcustomplot.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QProxyStyle>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "chart/chart_explorer.h"
#include "chart/chart_grid.h"
#include "chart/plot_explorer.h"
#include "form1_layout.h"
#include "frame_list_model.h"
#include "frame_navigator.h"
#include "frame_table/frame_table_window.h"
#include "frame_view_access.h"
#include "limit_mark.h"
#include "limits_dialog.h"
#include "log_document.h"
#include "log_drop.h"
#include "model/frame_list.h"
#include "model/text_forms.h"
#include "native_path.h"
#include "platform/user_locale.h"
#include "recent_menu.h"
#include "scan/season.h"
#include "scan_messages.h"
#include "season/season_window.h"
#include "season_document.h"
#include "tab_chain.h"
#include "top_row.h"
#include "ui/common/display_text.h"
#include "ui/common/focus_return.h"
#include "ui/common/form_style.h"
#include "ui/common/program_identity.h"
#include "ui/common/program_settings.h"
#include "ui/common/shown_time.h"
#include "user_limits.h"
#include "wording/limits_message.h"
#include "wording/outcome_messages.h"

namespace tolvane {
namespace {

const QColor kValueBoxColour(255, 255, 255);
const QColor kSelectedValueBoxColour(255, 255, 192);
const QString kNoFramesMessage = QStringLiteral("no Tolvane frames found");

void SetBackground(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(role, colour);
  widget->setPalette(palette);
}

// The boxes only show texts: the user may select and copy one, and Tab reaches each, so that a
// screen reader reads it.
QLineEdit* MakeBox(QWidget* parent, const QColor& background) {
  auto* box = new QLineEdit(parent);
  box->setReadOnly(true);
  SetBackground(box, QPalette::Base, background);
  return box;
}

// A text longer than its box shows its start, where the sign and the first digits stand; the
// tooltip holds it whole.
void ShowFromStart(QLineEdit* box, const QString& text) {
  box->setText(text);
  box->setCursorPosition(0);
  box->setToolTip(text);
}

QLabel* MakePicture(QWidget* parent, const QSize& size) {
  auto* picture = new QLabel(parent);
  picture->setFrameShape(QFrame::Box);
  picture->setLineWidth(1);
  picture->setPixmap(SatellitePicture(size - QSize(2, 2), parent->devicePixelRatioF(), Qt::black));
  return picture;
}

// A command's keys: the one it has always had, which the menu shows, then the platform's
// standard keys for it.
void SetShortcuts(QAction* action, const QKeySequence& own, QKeySequence::StandardKey standard) {
  QList<QKeySequence> keys{own};
  for (const QKeySequence& key : QKeySequence::keyBindings(standard)) {
    if (!keys.contains(key)) keys.push_back(key);
  }
  action->setShortcuts(keys);
}

// Styles whose combo box pops up as a menu measure every entry before showing it; a drop-down
// list measures only the rows it shows, whatever the frame count.
class DropDownListStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_ComboBox_Popup) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

Form1::Form1(std::unique_ptr<UserDialogs> dialogs, LogScanner scanner, QWidget* parent)
    : QMainWindow(parent),
      dialogs_(std::move(dialogs)),
      scanRunner_(this, std::move(scanner)),
      csvExport_(this, *dialogs_),
      seasonWork_(this),
      limits_(new UserLimits(this)),
      document_(new LogDocument(this)),
      separator_(platform::UserDecimalSeparator()) {
  setWindowTitle(QStringLiteral("  Tolvane-1 Telemetry Decoder"));
  setAccessibleName(windowTitle().trimmed());  // the caption's spaces are not read
  setWindowIcon(ProgramIcon());
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFont(FormFont(8.25));
  BuildControls();
  access_ = new FrameViewAccess({frameSelector_, positionIndicator_, pathBox_, rawFrameBox_,
                                 statusBox_, findChild<QLabel*>(QStringLiteral("Image1")),
                                 channelButtons_, nameLabels_, valueBoxes_, unitLabels_},
                                this);
  frameNavigator_ = new FrameNavigator(frameSelector_, *document_, *dialogs_, this);
  document_->SetDecimalSeparator(separator_);
  document_->WatchLimits(*limits_);
  BuildMenus();
  ConnectControls();
  SetTabOrder();
  setFixedSize(kForm1ClientWidth, kForm1ClientHeight + menuBar()->sizeHint().height());

  RefreshPanel();
  frameSelector_->setFocus();
  ReadUserLimitsAtStart();
  TellSettingsTrouble();
}

Form1::~Form1() {
  SetSettingsTeller({});
}

DropActions Form1::OpeningActions() {
  return {[this] { return IsBusy(); }, [this](const std::string& path) { OpenLog(path); },
          [this](const std::vector<std::string>& paths) { OpenSeason(paths); }};
}

// A settings file that cannot be read or written is told once the window is up.
void Form1::TellSettingsTrouble() {
  SetSettingsTeller([this](const QString& message) {
    QTimer::singleShot(0, this, [this, message] { dialogs_->WarnSettings(this, message); });
  });
}

void Form1::SetDecimalSeparator(char separator) {
  separator_ = separator;
  chart_->SetDecimalSeparator(separator);
  document_->SetDecimalSeparator(separator);
  chartExplorer_->SetDecimalSeparator(separator);
  if (frameTable_) frameTable_->SetDecimalSeparator(separator);
}

const FrameStore& Form1::Frames() const {
  return document_->Frames();
}

// Menu titles and items carry '&' before the letter that chooses them with Alt, or within an
// open menu; the captions shown stay as they are, with that letter underlined.
void Form1::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("MnuFile"));
  QAction* open = file->addAction(QStringLiteral("&Open Text File"));
  open->setObjectName(QStringLiteral("MenuTextFileOpen"));
  SetShortcuts(open, QKeySequence(Qt::CTRL | Qt::Key_O), QKeySequence::Open);
  connect(open, &QAction::triggered, this, &Form1::OpenTextFile);
  QAction* openSeason = file->addAction(QString::fromUtf8("Open &Season\u2026"));
  openSeason->setObjectName(QStringLiteral("MenuFileOpenSeason"));
  openSeason->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
  connect(openSeason, &QAction::triggered, this, &Form1::OpenSeasonCommand);
  file->addMenu(new RecentMenu(OpeningActions(), file));
  reload_ = file->addAction(QStringLiteral("&Reload"));
  reload_->setObjectName(QStringLiteral("MenuFileReload"));
  SetShortcuts(reload_, QKeySequence(Qt::Key_F5), QKeySequence::Refresh);
  connect(reload_, &QAction::triggered, this, &Form1::ReloadLog);
  exportCsv_ = file->addAction(QString::fromUtf8("&Export CSV\u2026"));
  exportCsv_->setObjectName(QStringLiteral("MenuFileExportCsv"));
  exportCsv_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  connect(exportCsv_, &QAction::triggered, this, &Form1::ExportCsv);
  file->addAction(frameNavigator_->GoToFrameAction());
  file->addAction(frameNavigator_->GoToTimeAction());
  QAction* exit = file->addAction(QStringLiteral("E&xit"));
  exit->setObjectName(QStringLiteral("MenuFileExit"));
  SetShortcuts(exit, QKeySequence(Qt::CTRL | Qt::Key_Q), QKeySequence::Quit);
  connect(exit, &QAction::triggered, qApp, [] {
    QApplication::closeAllWindows();
    QCoreApplication::quit();
  });

  QMenu* settings = menuBar()->addMenu(QStringLiteral("&Settings"));
  settings->setObjectName(QStringLiteral("MnuSettings"));
  writeTlmFile_ = settings->addAction(QStringLiteral("&Write TLM File"));
  writeTlmFile_->setObjectName(QStringLiteral("WriteTLMFile"));
  writeTlmFile_->setCheckable(true);
  writeTlmFile_->setChecked(true);
  connect(writeTlmFile_, &QAction::toggled, document_, &LogDocument::SetWriteReport);
  followLog_ = settings->addAction(QStringLiteral("&Follow Log"));
  followLog_->setObjectName(QStringLiteral("FollowLog"));
  followLog_->setCheckable(true);
  connect(followLog_, &QAction::toggled, document_, &LogDocument::SetFollowing);
  QAction* limits = settings->addAction(QString::fromUtf8("&Limits\u2026"));
  limits->setObjectName(QStringLiteral("MenuLimits"));
  connect(limits, &QAction::triggered, this, &Form1::EditLimits);

  QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
  view->setObjectName(QStringLiteral("MnuView"));
  QAction* chartWindow = view->addAction(QStringLiteral("&Chart Window"));
  chartWindow->setObjectName(QStringLiteral("MenuChartWindow"));
  connect(chartWindow, &QAction::triggered, this, [this] { chartExplorer_->OpenChartWindow(); });
  QAction* frameTable = view->addAction(QStringLiteral("&Frame Table"));
  frameTable->setObjectName(QStringLiteral("MenuFrameTable"));
  connect(frameTable, &QAction::triggered, this, &Form1::OpenFrameTable);
  view->addSeparator();
  QAction* nextRise = view->addAction(QStringLiteral("Next &Out of Limits"));
  nextRise->setObjectName(QStringLiteral("MenuNextOutOfLimits"));
  nextRise->setShortcut(QKeySequence(Qt::Key_F3));
  connect(nextRise, &QAction::triggered, this, [this] { GoToLimitRise(true); });
  QAction* previousRise = view->addAction(QStringLiteral("P&revious Out of Limits"));
  previousRise->setObjectName(QStringLiteral("MenuPreviousOutOfLimits"));
  previousRise->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
  connect(previousRise, &QAction::triggered, this, [this] { GoToLimitRise(false); });
  QAction* nextAnyRise = view->addAction(QStringLiteral("Next Out of Limits, Any C&hannel"));
  nextAnyRise->setObjectName(QStringLiteral("MenuNextAnyOutOfLimits"));
  nextAnyRise->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F3));
  connect(nextAnyRise, &QAction::triggered, this, [this] { GoToLimitRise(true, true); });
  QAction* previousAnyRise =
      view->addAction(QStringLiteral("Previous Out of Limits, An&y Channel"));
  previousAnyRise->setObjectName(QStringLiteral("MenuPreviousAnyOutOfLimits"));
  previousAnyRise->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F3));
  connect(previousAnyRise, &QAction::triggered, this, [this] { GoToLimitRise(false, true); });

  QAction* info = menuBar()->addAction(QStringLiteral("&Info"));
  info->setObjectName(QStringLiteral("MnuInfo"));
  connect(info, &QAction::triggered, this, &Form1::infoRequested);
}

void Form1::BuildControls() {
  auto* client = new QWidget(this);
  client->setFixedSize(kForm1ClientWidth, kForm1ClientHeight);
  setCentralWidget(client);
  for (const ControlSpec& spec : Form1Layout()) {
    QWidget* parent = spec.parent.isEmpty() ? client : client->findChild<QWidget*>(spec.parent);
    QWidget* control = MakeControl(spec, parent);
    control->setObjectName(spec.name);
    control->setGeometry(spec.geometry);
  }
  CollectChannelControls(client);
  topRow_ = std::make_unique<TopRow>(pathBox_, frameSelector_, positionIndicator_);
}

QWidget* Form1::MakeControl(const ControlSpec& spec, QWidget* parent) {
  const QColor buttonFace = palette().color(QPalette::Button);
  switch (spec.kind) {
    case ControlKind::Rule: {
      auto* rule = new QFrame(parent);
      rule->setFrameStyle(QFrame::HLine | QFrame::Sunken);
      return rule;
    }
    case ControlKind::RawFrameBox: {
      rawFrameBox_ = MakeBox(parent, buttonFace);
      // A frame is drawn in the form's face alone, so that it is as wide on every machine: bytes
      // the face has no glyph for, the pictures of control bytes among them, show as its box
      // instead of a wider glyph from whichever font a machine has for them.
      QFont frameFont = FormFont(8.25, QFont::Bold);
      frameFont.setStyleStrategy(QFont::NoFontMerging);
      rawFrameBox_->setFont(frameFont);
      return rawFrameBox_;
    }
    case ControlKind::PathBox:
      pathBox_ = MakeBox(parent, buttonFace);
      SetBackground(pathBox_, QPalette::Text, Qt::black);
      return pathBox_;
    case ControlKind::StatusBox:
      statusBox_ = MakeBox(parent, buttonFace);
      statusBox_->setAlignment(Qt::AlignRight);
      return statusBox_;
    case ControlKind::PositionIndicator:
      positionIndicator_ = MakeBox(parent, buttonFace);
      positionIndicator_->setFrame(false);
      return positionIndicator_;
    case ControlKind::FrameSelector: {
      frameSelector_ = new QComboBox(parent);
      auto* listStyle = new DropDownListStyle;
      listStyle->setParent(frameSelector_);
      frameSelector_->setStyle(listStyle);
      frameList_ = new FrameListModel(frameSelector_);
      auto* popup = new QListView(frameSelector_);
      popup->setUniformItemSizes(true);
      frameSelector_->setView(popup);
      frameSelector_->setModel(frameList_);
      frameSelector_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
      return frameSelector_;
    }
    case ControlKind::ChannelPanel:
    case ControlKind::ChartFrame: {
      auto* frame = new QGroupBox(spec.text, parent);
      frame->setFont(FormFont(8.25, QFont::Bold));
      DrawCaptionOnFrameLine(frame);
      if (spec.kind == ControlKind::ChartFrame) chartFrame_ = frame;
      return frame;
    }
    case ControlKind::Chart:
      chart_ = new ChartGrid(parent);
      chart_->setFont(FormFont(8.25));
      chart_->SetDecimalSeparator(separator_);
      chart_->setToolTip(QStringLiteral("graphical value"));
      return chart_;
    case ControlKind::ChannelButton:
      return new QRadioButton(parent);
    case ControlKind::NameLabel:
    case ControlKind::UnitLabel:
    case ControlKind::Caption: {
      auto* label = new QLabel(spec.text, parent);
      label->setFont(FormFont(8.25));
      return label;
    }
    case ControlKind::ValueBox: {
      QLineEdit* box = MakeBox(parent, kValueBoxColour);
      box->setFont(FormFont(8.25));
      return box;
    }
    case ControlKind::Picture:
      return MakePicture(parent, spec.geometry.size());
  }
  return new QWidget(parent);
}

void Form1::CollectChannelControls(QWidget* client) {
  channelGroup_ = new QButtonGroup(this);
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    const QString index = QString::number(i);
    channelButtons_[i] = client->findChild<QRadioButton*>("Option1_" + index);
    nameLabels_[i] = client->findChild<QLabel*>("Label1_" + index);
    valueBoxes_[i] = client->findChild<QLineEdit*>("Text1_" + index);
    limitMarks_[i] = new LimitMark(valueBoxes_[i]);
    unitLabels_[i] = client->findChild<QLabel*>("Label2_" + index);
    channelGroup_->addButton(channelButtons_[i], static_cast<int>(i));
  }
}

void Form1::ConnectControls() {
  connect(frameSelector_, &QComboBox::currentIndexChanged, this, &Form1::OnFrameSelected);
  connect(channelGroup_, &QButtonGroup::idClicked, this, &Form1::OnChannelClicked);
  // The list is shown anew at every scan's start and end, and grows while the log is followed.
  connect(frameList_, &FrameListModel::modelReset, this, &Form1::EnableLogCommands);
  connect(frameList_, &FrameListModel::rowsInserted, this, &Form1::EnableLogCommands);
  EnableLogCommands();
  new LogDropTarget(*this, OpeningActions(), *dialogs_);
  // The window is a view of the document: it shows what the document tells it.
  connect(document_, &LogDocument::framesReplaced, this, &Form1::FinishScan);
  connect(document_, &LogDocument::framesAdded, this, &Form1::ShowFollowedFrames);
  connect(document_, &LogDocument::followNoteChanged, this, &Form1::ShowHeldLogInPathBox);
  connect(document_, &LogDocument::readAgainNeeded, this, &Form1::ReloadLog);
  connect(document_, &LogDocument::limitsChanged, this, &Form1::ShowLimitMarks);
  connect(document_, &LogDocument::reportFailed, this,
          [this](const QString& message) { dialogs_->WarnReportFailed(this, message); });
  chartExplorer_ = new ChartExplorer(*chart_, *chartFrame_, *document_, *dialogs_);
  chartExplorer_->SetDecimalSeparator(separator_);
  connect(chartExplorer_, &ChartExplorer::frameChosen, this, &Form1::SelectFrame);
  connect(this, &Form1::frameShown, chartExplorer_, &ChartExplorer::FrameShown);
  connect(this, &Form1::frameShown, access_, &FrameViewAccess::FrameShown);
  AddChartCommands();
}

// The chart's context menu commands stand in the View menu too, with their keys.
void Form1::AddChartCommands() {
  QMenu* view = menuBar()->findChild<QMenu*>(QStringLiteral("MnuView"));
  view->addSeparator();
  view->addActions(chartExplorer_->MainChart().Commands());
}

void Form1::EnableLogCommands() {
  reload_->setEnabled(!document_->NativePath().empty());
  exportCsv_->setEnabled(frameList_->EntryCount() > 0);
}

// Tab runs from the frame selector through the top row's boxes, then through each channel's
// button and value box in channel order (the left column, then the right), the status box and
// the chart.
void Form1::SetTabOrder() {
  std::vector<QWidget*> chain = {frameSelector_, positionIndicator_, rawFrameBox_, pathBox_};
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    chain.push_back(channelButtons_[i]);
    chain.push_back(valueBoxes_[i]);
  }
  chain.push_back(statusBox_);
  chain.push_back(&chart_->Plot());
  new TabChain(std::move(chain), this);
}

void Form1::closeEvent(QCloseEvent* event) {
  // A scan or an export uses this window's frame store on other threads until it ends.
  if (IsBusy()) {
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void Form1::RefreshPanel() {
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    nameLabels_[i]->setText(FromCodePage(Channels()[i].Name));
    unitLabels_[i]->setText(FromCodePage(Channels()[i].Unit));
  }
  valueBoxes_[0]->clear();
  valueBoxes_[1]->clear();
  access_->NameChannels();
}

// What every Open does first, cancelled or not: the panel as at load, and the path in the path
// box.
void Form1::BeginOpen(const QString& logPath) {
  RefreshPanel();
  ShowInPathBox(logPath, logPath);
}

// A long path shows its end, the file name; the tooltip holds it whole.
void Form1::ShowInPathBox(const QString& text, const QString& toolTip) {
  pathBox_->setText(text);
  pathBox_->setCursorPosition(static_cast<int>(text.size()));
  pathBox_->setToolTip(toolTip);
}

// The path box names the log whose frames the window holds, or says that it had none, and its
// tooltip tells where the log's report went and what following the log met with.
void Form1::ShowHeldLogInPathBox() {
  const ScanResult& scan = document_->HeldLogStatus();
  const QString path = document_->Path();
  const bool foundNone = scan.outcome == ScanResult::Outcome::Completed && scan.frameCount == 0;
  const QString& note = document_->FollowNote();
  QStringList toolTip = {LogAndReportMessage(path, scan)};
  for (const QString& added : {note, exportNote_}) {
    if (!added.isEmpty()) toolTip << added;
  }
  ShowInPathBox(foundNone && !path.isEmpty() ? kNoFramesMessage : path,
                toolTip.join(QLatin1Char('\n')));
}

// A finished export is told at once beside the path box, in a tip that goes by itself, and
// stays in the path box's tooltip while these frames are shown.
void Form1::ExportCsv() {
  const std::optional<CsvResult> result = csvExport_.Run(*document_);
  if (!result || result->outcome != CsvResult::Outcome::Completed) return;
  exportNote_ = CsvExportedMessage(*result);
  ShowHeldLogInPathBox();
  TellBeside(pathBox_, exportNote_);
}

// A note that needs no answer: a tip under the control it concerns, which goes by itself, and
// spoken to screen reader users.
void Form1::TellBeside(QWidget* control, const QString& note) {
  QToolTip::showText(control->mapToGlobal(QPoint(0, control->height())), note, control);
  access_->SayNote(note);
}

// A cancelled dialog gives an empty path: the panel refresh empties value boxes 0 and 1, the path
// box is emptied, and nothing else changes.
void Form1::OpenTextFile() {
  const FocusReturn focus;
  const std::string logPath = dialogs_->ChooseLogFile(this);
  if (logPath.empty()) {
    BeginOpen(QString());
    return;
  }
  OpenLog(logPath);
}

void Form1::OpenSeasonCommand() {
  const FocusReturn focus;
  const std::vector<std::string> paths = dialogs_->ChooseSeason(this);
  if (!paths.empty()) OpenSeason(paths);
}

namespace {

bool IsFolder(const std::string& path) {
  std::error_code unknown;  // what cannot be looked at is taken as a log, whose open tells why
  return std::filesystem::is_directory(path, unknown);
}

}  // namespace

std::vector<std::string> Form1::SeasonLogs(const std::vector<std::string>& paths) {
  if (paths.size() > 1 || !IsFolder(paths.front())) return paths;
  FolderLogs listed = ListFolderLogs(paths.front());
  if (listed.errorNumber != 0 || listed.paths.empty())
    dialogs_->WarnLogFailed(this,
                            SeasonFolderMessage(DisplayPath(paths.front()), listed.errorNumber));
  return std::move(listed.paths);
}

void Form1::OpenSeason(const std::vector<std::string>& paths) {
  if (IsBusy() || paths.empty()) return;
  if (paths.size() == 1 && !IsFolder(paths.front())) {
    OpenLog(paths.front());
    return;
  }
  const std::vector<std::string> logs = SeasonLogs(paths);
  if (logs.empty()) return;
  // The reading, with all it uses, shared with its thread: a read left behind after Cancel (a
  // log that stopped answering) holds nothing of the window's.
  struct SeasonJob {
    std::vector<std::string> logs;
    SeasonOptions options;
    Season season;
    bool failed = false;
  };
  auto job = std::make_shared<SeasonJob>();
  job->logs = logs;
  job->options.writeReport = writeTlmFile_->isChecked();
  job->options.decimalSeparator = separator_;
  const BackgroundWork::Parting parting = seasonWork_.Run(
      QStringLiteral("Reading %1 logs").arg(logs.size()),
      [job](const WorkProgress& progress) {
        job->options.progress = progress;
        try {
          job->season = ReadSeason(job->logs, job->options);
        } catch (const std::exception&) {
          job->failed = true;
        }
      },
      BackgroundWork::AfterCancel::LeaveIfStuck);
  if (parting == BackgroundWork::Parting::LeftBehind || job->season.cancelled) return;
  if (job->failed) {
    dialogs_->WarnLogFailed(
        this, QStringLiteral("Not enough memory to open the season of %1 logs").arg(logs.size()));
    return;
  }
  auto* window = new SeasonWindow(std::move(job->season), *dialogs_, separator_, this);
  connect(window, &SeasonWindow::frameChosen, this, &Form1::ShowSeasonFrame);
  SeasonDocument& season = window->Document();
  // A season of a folder takes in the folder's new logs while Follow Log is on; a season of
  // files given one by one follows its newest log alone.
  if (paths.size() == 1) season.WatchFolder(paths.front());
  season.SetWriteReport(writeTlmFile_->isChecked());
  season.SetFollowing(followLog_->isChecked());
  connect(writeTlmFile_, &QAction::toggled, &season, &SeasonDocument::SetWriteReport);
  connect(followLog_, &QAction::toggled, &season, &SeasonDocument::SetFollowing);
  season.WatchLimits(*limits_);
  window->show();
  AddRecentOpen({true, paths});
}

// A click on a season's trend: that log in this window, at that frame.
void Form1::ShowSeasonFrame(const std::string& logPath, std::size_t frame) {
  if (IsBusy()) return;
  if (document_->NativePath() != logPath) OpenLog(logPath);
  if (document_->NativePath() == logPath && frame >= 1 && frame <= Frames().FrameCount())
    SelectFrame(frame);
  raise();
  activateWindow();
}

void Form1::OpenLog(const std::string& logPath) {
  if (IsBusy()) return;  // a drop or a command queued during another open or an export
  opening_ = true;
  document_->OpenBegins();
  const QString shown = DisplayPath(logPath);
  BeginOpen(shown);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  const ScanResult result = ScanIntoDocument(logPath);
  QGuiApplication::restoreOverrideCursor();
  TellScanOutcome(result, shown);
  if (result.WasLogRead()) AddRecentOpen({false, {logPath}});
  document_->OpenEnded();
  opening_ = false;
  access_->ReturnToFrameSelector();
}

// Failures and a cancel are told in dialogs that show their whole texts.
void Form1::TellScanOutcome(const ScanResult& result, const QString& logPath) {
  if (result.logError) dialogs_->WarnLogFailed(this, ScanErrorMessage(*result.logError));
  if (result.outcome == ScanResult::Outcome::Cancelled) {
    dialogs_->TellScanCancelled(this, ScanCancelledMessage(result, logPath));
  }
  if (result.reportError) dialogs_->WarnReportFailed(this, ScanErrorMessage(*result.reportError));
}

// The same log grown (its first frames unchanged) keeps the frame shown, the channel and a view
// the user chose; another log opens as any log does.
void Form1::ReloadLog() {
  reloadPlace_ =
      Place{frameSelector_->currentIndex(), channelGroup_->checkedId(), chart_->ChosenView()};
  OpenLog(document_->NativePath());
  reloadPlace_.reset();
}

void Form1::ShowFrameListEntries(std::size_t count) {
  const QSignalBlocker quiet(frameSelector_);
  frameList_->ShowEntries(count);
  frameSelector_->setCurrentIndex(-1);
  WidenListForEntries(count);
  topRow_->Fit();
}

// The drop-down list grows beyond the selector's narrow box to show the longest entry, the last,
// whole.
void Form1::WidenListForEntries(std::size_t count) {
  QAbstractItemView* list = frameSelector_->view();
  const std::size_t lastEntry = std::max<std::size_t>(count, 1) - 1;
  const int textWidth = list->fontMetrics().horizontalAdvance(
      QString::fromStdString(FrameNumberText(FrameOfEntry(lastEntry))));
  const int scrollBar = list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
  constexpr int kItemMargins = 16;
  list->setMinimumWidth(textWidth + scrollBar + kItemMargins);
}

// A scan that read its log replaces the document's frames, and the document tells the window
// (FinishScan).
ScanResult Form1::ScanIntoDocument(const std::string& logPath) {
  const int keptEntry = frameSelector_->currentIndex();
  ShowFrameListEntries(0);
  ScanOptions options;
  options.writeReport = writeTlmFile_->isChecked();
  options.decimalSeparator = separator_;
  FrameStore frames;
  ScanResult result =
      scanRunner_.Run(logPath, frames, options, QFileInfo(DisplayPath(logPath)).fileName());
  document_->ScanEnded(logPath, std::move(result), std::move(frames));
  if (!document_->LastScan().WasLogRead()) RestorePreviousLog(keptEntry);
  return document_->LastScan();
}

// The log could not be read and the store still holds the previous one: so does the frame view.
void Form1::RestorePreviousLog(int keptEntry) {
  ShowFrameListEntries(document_->FrameCount());
  frameSelector_->setCurrentIndex(keptEntry);
  ShowHeldLogInPathBox();
}

// The after-scan sequence, once the document holds the frames of the log read. Selecting the
// first entry shows frame 1; a Reload of the same log grown selects the frame it showed.
void Form1::FinishScan() {
  plotted_.reset();
  exportNote_.clear();  // other frames are shown
  // The table reads the document's new frames before any frame of them is shown.
  if (frameTable_) frameTable_->SetFrames(&document_->Frames());
  ShowFrameListEntries(document_->FrameCount());
  const std::optional<Place> kept =
      document_->GrewFromHeldLog() ? reloadPlace_ : std::optional<Place>();
  const int channel = kept && kept->channel >= 0 ? kept->channel : 0;
  if (frameList_->EntryCount() != 0) {
    frameSelector_->setCurrentIndex(kept && kept->entry >= 0 ? kept->entry : 0);
    PlotChannel(channel);
  }
  SelectChannel(channel);
  if (kept && kept->view) chart_->SetVisibleRange(*kept->view);
  ShowHeldLogInPathBox();
  access_->LogRead(QStringLiteral("%1: %2").arg(
      QFileInfo(document_->Path()).fileName(),
      QString::fromStdString(FrameCountText(document_->FrameCount()))));
}

void Form1::OnFrameSelected(int entry) {
  if (entry < 0) return;
  ShowPosition(entry);
  ShowFrame(FrameOfEntry(static_cast<std::size_t>(entry)));
  // Pending window events go through once, so that paging with a key held paints every frame
  // shown before the next is selected.
  QCoreApplication::processEvents();
}

void Form1::ShowPosition(int entry) {
  ShowFromStart(positionIndicator_,
                QStringLiteral("#%1/%2").arg(entry + 1).arg(frameSelector_->count()));
  topRow_->Fit();
}

// A frame chosen on a chart is selected as if the user chose its entry in the selector.
void Form1::SelectFrame(std::size_t frameNumber) {
  frameSelector_->setCurrentIndex(static_cast<int>(EntryOfFrame(frameNumber)));
}

void Form1::ShowFrame(std::size_t frameNumber) {
  const FrameStore& frames = document_->Frames();
  if (frameNumber < 1 || frameNumber > frames.FrameCount()) return;
  const FrameRecord frame = frames.Frame(frameNumber);
  char text[kValueTextMax];
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    const std::size_t length = ValueTextTo(text, frame.Values[i], separator_);
    ShowFromStart(valueBoxes_[i], QString::fromLatin1(text, static_cast<qsizetype>(length)));
  }
  rawFrameBox_->setText(ForOneLineBox(frame.Raw()));
  rawFrameBox_->setCursorPosition(0);
  statusBox_->setText(QString::fromLatin1(frame.Status()));
  ShowFrameTime(frameNumber, frame.Time);
  ShowLimitMarks();
  emit frameShown(frameNumber);
}

// The frame's time adds nothing to the window's texts: the frame selector's tooltip tells it.
void Form1::ShowFrameTime(std::size_t frameNumber, FrameTime time) {
  frameSelector_->setToolTip(
      time.HasTime() ? QStringLiteral("Frame %1: %2").arg(frameNumber).arg(ShownTime(time))
                     : QString());
}

void Form1::OnChannelClicked(int channel) {
  for (QLineEdit* box : valueBoxes_) SetBackground(box, QPalette::Base, kValueBoxColour);
  SetBackground(valueBoxes_[static_cast<std::size_t>(channel)], QPalette::Base,
                kSelectedValueBoxColour);
  access_->ChannelSelected(channel);
  PlotChannel(channel);
}

// Selecting a button in code acts like the user's click, but only when it changes the selection.
void Form1::SelectChannel(int channel) {
  QRadioButton* button = channelButtons_[static_cast<std::size_t>(channel)];
  if (button->isChecked()) return;
  button->setChecked(true);
  OnChannelClicked(channel);
}

QString Form1::ChartCaption(int channel) const {
  const ChannelInfo& info = Channels()[static_cast<std::size_t>(channel)];
  return " " + FromCodePage(info.Name) + "[" + FromCodePage(info.Unit) + "]";
}

// The chart shows the channel's values as the document holds them, one row per frame. A plot of
// what it shows costs nothing; another channel of the same frames keeps the frames in view.
void Form1::PlotChannel(int channel) {
  chartFrame_->setTitle(ChartCaption(channel));
  if (plotted_ == channel) return;
  const bool sameFrames = plotted_.has_value();
  chart_->SetColumn(document_->Values(static_cast<std::size_t>(channel)), document_->Keys());
  plotted_ = channel;
  chartExplorer_->ChannelPlotted(channel, std::nullopt, sameFrames);
}

// Following the log added frames from `firstFrame` on, or changed them: the list and the chart
// get them, and the frame in view stays in view, unless it was the last, when the new last
// frame is shown.
void Form1::ShowFollowedFrames(std::size_t firstFrame) {
  const std::size_t count = document_->FrameCount();
  const int selected = frameSelector_->currentIndex();
  const bool showedLast = selected + 1 == frameSelector_->count();
  {
    const QSignalBlocker quiet(frameSelector_);
    frameList_->AddEntries(count);
  }
  WidenListForEntries(count);
  ShowHeldLogInPathBox();  // a log without frames has some now, and its report holds them
  if (frameTable_) frameTable_->FramesAdded(firstFrame);
  if (plotted_) {
    const auto channel = static_cast<std::size_t>(*plotted_);
    chart_->GrowColumn(document_->Values(channel), document_->Keys());
    chartExplorer_->ChannelPlotted(*plotted_, EntryOfFrame(firstFrame), true);
  } else if (const int channel = channelGroup_->checkedId(); channel >= 0) {
    PlotChannel(channel);
  }
  const int shown = showedLast ? frameSelector_->count() - 1 : selected;
  if (frameSelector_->currentIndex() != shown) {
    frameSelector_->setCurrentIndex(shown);
    return;
  }
  ShowPosition(shown);
  const std::size_t frame = FrameOfEntry(static_cast<std::size_t>(shown));
  if (frame >= firstFrame) ShowFrame(frame);
}

// The table shows the frames the window holds and the frame it shows; a row chosen there is
// chosen here as in the selector.
void Form1::OpenFrameTable() {
  if (!frameTable_) {
    frameTable_ = new FrameTableWindow(this);
    frameTable_->SetDecimalSeparator(separator_);
    frameTable_->SetFrames(&document_->Frames());
    frameTable_->WatchLimits(*limits_);
    if (frameSelector_->currentIndex() >= 0)
      frameTable_->ShowFrame(
          FrameOfEntry(static_cast<std::size_t>(frameSelector_->currentIndex())));
    connect(frameTable_, &FrameTableWindow::frameChosen, this, &Form1::SelectFrame);
    connect(this, &Form1::frameShown, frameTable_, &FrameTableWindow::ShowFrame);
    connect(frameTable_, &FrameTableWindow::exportShownRowsRequested, this,
            &Form1::ExportShownRows);
  }
  frameTable_->show();
  frameTable_->raise();
  frameTable_->activateWindow();
}

// Export Shown Rows: the table's rows, in their order, as the CSV export writes frames.
// A finished export is spoken; a failed one is warned of by the command.
void Form1::ExportShownRows() {
  if (IsBusy()) return;
  const FocusReturn focus;  // in the Frame Table, where the command was given
  const std::optional<CsvResult> result =
      csvExport_.Run(*document_, [entries = frameTable_->ShownEntries()](
                                     const FrameStore& frames, const std::string& csvPath,
                                     const std::string& logPath, const CsvProgress& progress) {
        return ExportCsvEntries(frames, entries, csvPath, logPath, progress);
      });
  if (result && result->outcome == CsvResult::Outcome::Completed)
    access_->SayNote(CsvExportedMessage(*result));
}

// The user's limits file is read at start; a refused one is told once the window is shown, and
// none of it applies.
void Form1::ReadUserLimitsAtStart() {
  const std::optional<LimitsFileError> error = limits_->ReadUserFile();
  if (!error) return;
  const QString message = DisplayPath(LimitsFileMessage(*error));
  QTimer::singleShot(0, this, [this, message] { dialogs_->WarnLimits(this, message); });
}

// Limits taken in the dialog apply at once and are saved as the user's limits file; they apply
// also when they could not be saved, which the user is told.
void Form1::EditLimits() {
  LimitsDialog dialog(
      limits_->Current(), separator_,
      {[this](QWidget* parent) { return dialogs_->ChooseLimitsFile(parent); },
       [this](QWidget* parent, const QString& message) { dialogs_->WarnLimits(parent, message); }},
      this);
  if (!dialogs_->EditLimits(dialog)) return;
  limits_->Set(dialog.Taken());
  if (const std::optional<QString> failure = limits_->SaveUserFile())
    dialogs_->WarnLimits(this, *failure);
}

// Each value box of a channel out of limits in the frame shown is marked red or yellow.
void Form1::ShowLimitMarks() {
  const int entry = frameSelector_->currentIndex();
  const std::size_t frame = entry < 0 ? 0 : FrameOfEntry(static_cast<std::size_t>(entry));
  const LimitStates& states = document_->FrameLimits();
  const bool held = frame >= 1 && frame <= states.FrameCount();
  std::array<LimitState, kChannelCount> shown{};
  for (std::size_t i = 0; i < kChannelCount; ++i) {
    shown[i] = held ? states.State(i, frame) : LimitState::Within;
    limitMarks_[i]->Show(shown[i]);
    const QString text = valueBoxes_[i]->text();
    valueBoxes_[i]->setToolTip(IsOut(shown[i]) ? text + '\n' + LimitStateText(shown[i]) : text);
  }
  access_->LimitsShown(shown);
}

// F3 and Shift+F3: the next or previous frame where the plotted channel goes out of limits;
// with Ctrl, the nearest where any channel does.
void Form1::GoToLimitRise(bool forward, bool anyChannel) {
  const int channel = channelGroup_->checkedId();
  const int entry = frameSelector_->currentIndex();
  if (channel < 0 || entry < 0) return;
  const std::size_t frame = FrameOfEntry(static_cast<std::size_t>(entry));
  const LimitStates& states = document_->FrameLimits();
  const std::size_t first = anyChannel ? 0 : static_cast<std::size_t>(channel);
  const std::size_t end = anyChannel ? kChannelCount : first + 1;
  std::size_t found = 0;
  bool bounded = false;
  for (std::size_t index = first; index < end; ++index) {
    bounded = bounded || states.CurrentLimits()[index].AnyBound();
    const std::size_t rise =
        forward ? states.NextRise(index, frame) : states.PreviousRise(index, frame);
    if (rise != 0 && (found == 0 || (forward ? rise < found : rise > found))) found = rise;
  }
  if (found != 0) {
    SelectFrame(found);
    return;
  }
  const QString name =
      anyChannel ? QStringLiteral("Any channel") : FromCodePage(ChannelLabel(Channels()[first]));
  TellBeside(frameSelector_,
             bounded ? QStringLiteral("%1: no frame %2 frame %3 goes out of limits")
                           .arg(name, forward ? QStringLiteral("after") : QStringLiteral("before"))
                           .arg(frame)
             : anyChannel
                 ? QString::fromUtf8("No channel has limits (Settings > Limits\u2026)")
                 : QString::fromUtf8("%1 has no limits (Settings > Limits\u2026)").arg(name));
}

}  // namespace tolvane

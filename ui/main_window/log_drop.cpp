#include "log_drop.h"

#include <QDropEvent>
#include <QList>
#include <QMimeData>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "native_path.h"
#include "ui/common/user_dialogs.h"

namespace tolvane {
namespace {

// What dropping these addresses on the window does: the log it opens (empty for none) and what
// the user is told (empty for nothing).
struct DropOutcome {
  std::string logPath;
  QString message;
};

bool IsFolder(const std::string& path) {
  std::error_code unknown;  // a file that cannot be looked at is opened, and the open tells why
  return std::filesystem::is_directory(path, unknown);
}

// A folder alone, or several files on this computer dropped at once, are opened as a season.
std::vector<std::string> SeasonDropped(const QList<QUrl>& urls) {
  std::vector<std::string> paths;
  if (urls.size() == 1 && urls.front().isLocalFile() && IsFolder(NativePathOf(urls.front())))
    return {NativePathOf(urls.front())};
  if (urls.size() < 2) return paths;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) return {};
    paths.push_back(NativePathOf(url));
    if (IsFolder(paths.back())) return {};
  }
  return paths;
}

DropOutcome JudgeDrop(const QList<QUrl>& urls) {
  if (urls.isEmpty()) return {};
  const QUrl& first = urls.front();
  if (!first.isLocalFile()) {
    return {{},
            QStringLiteral("\"%1\" is not a file on this computer, so it cannot be opened")
                .arg(first.toDisplayString())};
  }
  const std::string path = NativePathOf(first);
  const QString shown = DisplayPath(path);
  if (IsFolder(path)) {
    return {{}, QStringLiteral("\"%1\" is a folder: drop a log file to open it").arg(shown)};
  }
  if (urls.size() == 1) return {path, {}};
  return {path, QStringLiteral("One log is opened at a time: \"%1\", the first of the %2 files "
                               "dropped, was opened")
                    .arg(shown)
                    .arg(urls.size())};
}

// A drop only ever copies: accepting the move a file manager may propose would have it delete
// the log.
bool AcceptAsCopy(QDropEvent& event, bool acceptable) {
  acceptable =
      acceptable && event.mimeData()->hasUrls() && event.possibleActions().testFlag(Qt::CopyAction);
  if (acceptable) {
    event.setDropAction(Qt::CopyAction);
    event.accept();
  } else {
    event.ignore();
  }
  return acceptable;
}

}  // namespace

LogDropTarget::LogDropTarget(QWidget& window, DropActions actions, UserDialogs& dialogs)
    : QObject(&window), window_(window), actions_(std::move(actions)), dialogs_(dialogs) {
  // A drag that no widget under the pointer takes goes on to the window.
  window.setAcceptDrops(true);
  window.installEventFilter(this);
}

bool LogDropTarget::eventFilter(QObject*, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
  auto& drop = static_cast<QDropEvent&>(*event);
  if (AcceptAsCopy(drop, !actions_.busy()) && type == QEvent::Drop) {
    // Opened once the drop has ended, so that the program the log came from need not wait for
    // the scan.
    const QList<QUrl> urls = drop.mimeData()->urls();
    const std::vector<std::string> season = SeasonDropped(urls);
    const DropOutcome outcome = season.empty() ? JudgeDrop(urls) : DropOutcome{};
    QMetaObject::invokeMethod(
        this,
        [this, outcome, season] {
          if (!season.empty()) actions_.openSeason(season);
          if (!outcome.logPath.empty()) actions_.openLog(outcome.logPath);
          if (!outcome.message.isEmpty()) dialogs_.ExplainDrop(&window_, outcome.message);
        },
        Qt::QueuedConnection);
  }
  return true;
}

}  // namespace tolvane

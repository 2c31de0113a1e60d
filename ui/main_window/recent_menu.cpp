/*
 * Rebuilds the Open Recent menu from the stored list once at construction and again each time it
 * is about to show. Each entry opens its paths as a log or a season through DropActions. An entry
 * is disabled when it is missing or when the window is busy at fill time. Remove Missing and Clear
 * List rewrite the stored list and rebuild the menu at once.
 */
#include "recent_menu.h"

#include <QAction>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "native_path.h"
#include "ui/common/program_settings.h"

namespace tolvane {
namespace {

// An entry is missing when any of its paths does not exist. A path that cannot be checked also
// counts as missing, since exists returns false when it sets the error.
bool IsMissing(const RecentOpen& open) {
  return std::any_of(open.paths.begin(), open.paths.end(), [](const std::string& path) {
    std::error_code unknown;
    return !std::filesystem::exists(path, unknown);
  });
}

// A log by its path; a season by its folder, or its first file and how many more.
QString EntryText(const RecentOpen& open) {
  const QString first = DisplayPath(open.paths.front());
  // A season of three files reads "Season: <first> and 2 more"; a season of one path shows just
  // that path after "Season:".
  QString text =
      !open.season ? first
      : open.paths.size() == 1
          ? QStringLiteral("Season: %1").arg(first)
          : QStringLiteral("Season: %1 and %2 more").arg(first).arg(open.paths.size() - 1);
  return IsMissing(open) ? text + QStringLiteral(" (missing)") : text;
}

}  // namespace

RecentMenu::RecentMenu(DropActions actions, QWidget* parent)
    : QMenu(QStringLiteral("Ope&n Recent"), parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("MenuFileOpenRecent"));
  connect(this, &QMenu::aboutToShow, this, &RecentMenu::Fill);
  Fill();
}

void RecentMenu::Fill() {
  clear();
  // The list is read afresh on each fill, so the missing marks match the disk when the menu opens.
  const std::vector<RecentOpen> recent = RecentOpens();
  bool anyMissing = false;
  for (const RecentOpen& open : recent) {
    QAction* entry = addAction(EntryText(open));
    const bool missing = IsMissing(open);
    anyMissing = anyMissing || missing;
    entry->setEnabled(!missing && !actions_.busy());
    // The entry is captured by value, so the handler does not depend on the vector, which is gone
    // after Fill returns.
    connect(entry, &QAction::triggered, this, [this, open] {
      if (open.season) {
        actions_.openSeason(open.paths);
      } else {
        actions_.openLog(open.paths.front());
      }
    });
  }
  if (recent.empty()) addAction(QStringLiteral("No logs opened yet"))->setEnabled(false);
  addSeparator();
  QAction* removeMissing = addAction(QStringLiteral("Remove &Missing"));
  removeMissing->setObjectName(QStringLiteral("MenuRecentRemoveMissing"));
  removeMissing->setEnabled(anyMissing);
  connect(removeMissing, &QAction::triggered, this, [this] {
    std::vector<RecentOpen> kept = RecentOpens();
    // Missing is tested again when triggered, not taken from the marks made at fill time.
    kept.erase(std::remove_if(kept.begin(), kept.end(), IsMissing), kept.end());
    SetRecentOpens(kept);
    Fill();
  });
  QAction* clearList = addAction(QStringLiteral("&Clear List"));
  clearList->setObjectName(QStringLiteral("MenuRecentClear"));
  clearList->setEnabled(!recent.empty());
  connect(clearList, &QAction::triggered, this, [this] {
    SetRecentOpens({});
    Fill();
  });
}

}  // namespace tolvane

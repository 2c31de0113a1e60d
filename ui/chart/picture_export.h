#pragma once

#include <QSize>
#include <QString>
#include <optional>

#include "ui/common/user_dialogs.h"

class QCustomPlot;

namespace tolvane {

// The kinds of picture a chart is saved as: PNG, SVG and PDF.
UserDialogs::PictureKinds PictureKindsToSave();

// The picture path first offered for a chart of `what` from the log at `logPath`: beside the log,
// named by the rule for every file beside a log (PathBesideLog): the log's name up to its first
// '.', a leading dot belonging to the name ("pass1 Battery 1.png", ".hidden chart.png").
QString PicturePathBeside(const QString& logPath, const QString& what);

// Saves `plot` drawn at `size` (pixels) as the kind of picture the path's suffix names; the file
// is written whole or not at all. Returns why it was not saved, or nothing when it was.
std::optional<QString> SavePlotPicture(QCustomPlot& plot, const QString& path, QSize size);

}  // namespace tolvane

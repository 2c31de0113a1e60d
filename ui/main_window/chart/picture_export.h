#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

class QCustomPlot;

namespace tolvane {

// The kinds of picture a chart is saved as, PNG, SVG and PDF: as a save dialog offers them, and
// the suffix of each, in the same order.
QStringList PictureFilters();
QStringList PictureSuffixes();

// The picture path first offered for a chart of `what` from the log at `logPath`: in the log's
// folder, named after the log up to the first '.' of its name ("pass1 Battery 1.png").
QString PicturePathBeside(const QString& logPath, const QString& what);

// Saves `plot` drawn at `size` (pixels) as the kind of picture the path's suffix names; the file
// is written whole or not at all. Returns why it was not saved, or nothing when it was.
std::optional<QString> SavePlotPicture(QCustomPlot& plot, const QString& path, QSize size);

}  // namespace tolvane

#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSize>

namespace tolvane {

// The program's windows are laid out in pixels for "MS Sans Serif"; where that face is missing,
// a narrow sans stands in so that the fixed sizes still hold their texts.
QFont FormFont(qreal pointSize, QFont::Weight weight = QFont::Normal);

// The satellite picture drawn at `size` on `background`, sharp at the screen's pixel ratio.
QPixmap SatellitePicture(QSize size, qreal pixelRatio, const QColor& background);

}  // namespace tolvane

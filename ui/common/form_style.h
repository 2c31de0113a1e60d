#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSize>

class QGroupBox;

namespace tolvane {

// The face the windows are laid out for: every fixed size holds its text in it. It comes with
// the package fonts-dejavu-extra, which the program depends on.
inline constexpr char kFormFamily[] = "DejaVu Sans Condensed";

// The windows' font at `pointSize` points of a 96-dpi screen, in kFormFamily. The size is set
// in pixels and the glyphs are hinted the same way everywhere, so the texts are as wide on
// every machine as the layout's pixels expect, whatever the desktop's dpi and hinting. Where
// the face is missing, another narrow sans stands in.
QFont FormFont(qreal pointSize, QFont::Weight weight = QFont::Normal);

// Draws the frame's caption on its top line, which runs through the middle of the caption, so
// that controls placed below the caption stay inside the frame's lines.
void DrawCaptionOnFrameLine(QGroupBox* frame);

// The satellite picture drawn at `size` on `background`, sharp at the screen's pixel ratio.
QPixmap SatellitePicture(QSize size, qreal pixelRatio, const QColor& background);

}  // namespace tolvane

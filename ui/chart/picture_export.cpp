/*
 * Saves a QCustomPlot as a PNG, SVG or PDF picture, chosen by the path's suffix, and proposes a
 * first path beside the log. A table ties each suffix and dialog filter to a drawing function.
 * SavePlotPicture finds the kind and writes through QSaveFile, so the target file is replaced only
 * when the file is committed. It replots afterwards, because drawing laid the plot out at the
 * picture's size.
 */
#include "picture_export.h"

#include "scan/beside_log.h"

#include <qcustomplot.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPixmap>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <iterator>

namespace tolvane {
namespace {

// Vector pictures are laid out as the screen shows the chart: fonts and pens at 96 dots per inch.
constexpr int kScreenDotsPerInch = 96;

// In vectorized mode, toPainter lays the plot out at the given size and draws it. The result of
// end() tells whether painting finished.
bool DrawVectors(QCustomPlot& plot, QPaintDevice& device, QSize size) {
  QCPPainter painter;
  if (!painter.begin(&device)) return false;
  painter.setMode(QCPPainter::pmVectorized);
  plot.toPainter(&painter, size.width(), size.height());
  return painter.end();
}

bool DrawSvg(QCustomPlot& plot, QIODevice& file, QSize size) {
  QSvgGenerator svg;
  svg.setOutputDevice(&file);
  svg.setResolution(kScreenDotsPerInch);
  svg.setSize(size);
  // A view box the size of the picture makes one SVG unit one screen pixel.
  svg.setViewBox(QRect(QPoint(0, 0), size));
  return DrawVectors(plot, svg, size);
}

bool DrawPdf(QCustomPlot& plot, QIODevice& file, QSize size) {
  QPdfWriter pdf(&file);
  pdf.setResolution(kScreenDotsPerInch);
  // A pixel is 72/96 = 0.75 points, so an 800 by 600 picture gets a 600 by 450 point page with no
  // margins. ExactMatch keeps Qt from snapping it to a standard paper size.
  constexpr double kPointsPerPixel = 72.0 / kScreenDotsPerInch;
  pdf.setPageLayout(QPageLayout(
      QPageSize(QSizeF(size) * kPointsPerPixel, QPageSize::Point, {}, QPageSize::ExactMatch),
      QPageLayout::Portrait, QMarginsF()));
  return DrawVectors(plot, pdf, size);
}

bool DrawPng(QCustomPlot& plot, QIODevice& file, QSize size) {
  return plot.toPixmap(size.width(), size.height()).save(&file, "PNG");
}

struct PictureKind {
  const char* suffix;
  const char* filter;
  bool (*draw)(QCustomPlot& plot, QIODevice& file, QSize size);
};
// The order here is the order in which the filters and suffixes are offered.
constexpr PictureKind kPictureKinds[] = {
    {"png", "PNG Image (*.png)", DrawPng},
    {"svg", "SVG Drawing (*.svg)", DrawSvg},
    {"pdf", "PDF Document (*.pdf)", DrawPdf},
};

QString NotSaved(const QString& path, const QString& reason) {
  return QStringLiteral("Cannot save the picture \"%1\": %2").arg(path, reason);
}

}  // namespace

UserDialogs::PictureKinds PictureKindsToSave() {
  UserDialogs::PictureKinds kinds;
  for (const PictureKind& kind : kPictureKinds) {
    kinds.filters << QLatin1String(kind.filter);
    kinds.suffixes << QLatin1String(kind.suffix);
  }
  return kinds;
}

QString PicturePathBeside(const QString& logPath, const QString& what) {
  const QString name = what + QStringLiteral(".png");
  // Without a log the name stands alone, as a relative path such as "Battery 1.png".
  if (logPath.isEmpty()) return name;
  // The leading space separates the log's name from the chart's, as in "pass1 Battery 1.png".
  // Paths go through the local file-name encoding both ways.
  const std::string beside = PathBesideLog(QFile::encodeName(logPath).toStdString(),
                                           QFile::encodeName(u' ' + name).toStdString());
  return QFile::decodeName(QByteArray::fromStdString(beside));
}

std::optional<QString> SavePlotPicture(QCustomPlot& plot, const QString& path, QSize size) {
  // The suffix is lowercased, so "Chart.PNG" is saved as PNG.
  const QString suffix = QFileInfo(path).suffix().toLower();
  const auto kind =
      std::find_if(std::begin(kPictureKinds), std::end(kPictureKinds),
                   [&suffix](const PictureKind& k) { return suffix == QLatin1String(k.suffix); });
  if (kind == std::end(kPictureKinds)) {
    return NotSaved(path, QStringLiteral("name it .png, .svg or .pdf"));
  }

  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return NotSaved(path, file.errorString());
  const bool drawn = kind->draw(plot, file, size);
  plot.replot();  // drawing laid the plot out at the picture's size
  if (!drawn) {
    // Cancelling discards what was written, and any file already at the path stays as it was.
    file.cancelWriting();
    return NotSaved(path, QStringLiteral("the picture could not be drawn"));
  }
  if (!file.commit()) return NotSaved(path, file.errorString());
  return std::nullopt;
}

}  // namespace tolvane

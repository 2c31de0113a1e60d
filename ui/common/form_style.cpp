#include "form_style.h"

#include <QPainter>
#include <QSvgRenderer>

namespace tolvane {

QFont FormFont(qreal pointSize, QFont::Weight weight) {
  QFont font;
  font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed"),
                    QStringLiteral("Liberation Sans Narrow"), QStringLiteral("Arial")});
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(pointSize);
  font.setWeight(weight);
  font.setItalic(false);
  return font;
}

QPixmap SatellitePicture(QSize size, qreal pixelRatio, const QColor& background) {
  QPixmap pixmap(size * pixelRatio);
  pixmap.setDevicePixelRatio(pixelRatio);
  pixmap.fill(background);
  QPainter painter(&pixmap);
  QSvgRenderer(QStringLiteral(":/tolvane/satellite.svg"))
      .render(&painter, QRectF(QPointF(), QSizeF(size)));
  return pixmap;
}

}  // namespace tolvane

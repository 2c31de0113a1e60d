#include "form_style.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionGroupBox>
#include <QSvgRenderer>
#include <algorithm>

namespace tolvane {
namespace {

// The window's style, with a frame's top line drawn through the middle of its caption and broken
// where the caption stands, the caption set in from the frame's corner.
class CaptionOnLineStyle : public QProxyStyle {
 public:
  CaptionOnLineStyle() : QProxyStyle(QApplication::style()->name()) {}

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                       const QWidget* widget) const override {
    QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
    if (control == CC_GroupBox && part == SC_GroupBoxLabel) {
      constexpr int kIndent = 6;
      rect.moveLeft(std::max(rect.left(), option->rect.left() + kIndent));
    }
    return rect;
  }

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override {
    const auto* frame = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    if (control != CC_GroupBox || frame == nullptr || frame->text.isEmpty()) {
      QProxyStyle::drawComplexControl(control, option, painter, widget);
      return;
    }
    constexpr int kGap = 2;  // clear space on each side of the caption
    const QRect caption = subControlRect(control, option, SC_GroupBoxLabel, widget);
    QStyleOptionFrame lines;
    lines.QStyleOption::operator=(*frame);
    lines.features = frame->features;
    lines.lineWidth = frame->lineWidth;
    lines.midLineWidth = frame->midLineWidth;
    lines.rect.setTop(caption.center().y() - TopLineDepth(lines, widget));
    painter->save();
    painter->setClipRegion(QRegion(option->rect) - caption.adjusted(-kGap, 0, kGap, 0));
    drawPrimitive(PE_FrameGroupBox, &lines, painter, widget);
    painter->restore();
    QStyleOptionGroupBox text = *frame;
    text.subControls = SC_GroupBoxLabel;
    QProxyStyle::drawComplexControl(control, &text, painter, widget);
  }

 private:
  // How far below the top of its rectangle the style draws a frame's top line: some styles leave
  // room there for the caption themselves. Found by drawing a frame once for each caption font.
  int TopLineDepth(const QStyleOptionFrame& option, const QWidget* widget) const {
    const int fontHeight = option.fontMetrics.height();
    if (fontHeight == measuredFontHeight_) return depth_;
    QStyleOptionFrame probe = option;
    probe.rect = QRect(0, 0, 64, 4 * fontHeight);
    QImage image(probe.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      drawPrimitive(PE_FrameGroupBox, &probe, &painter, widget);
    }
    depth_ = 0;
    while (depth_ < image.height() && qAlpha(image.pixel(image.width() / 2, depth_)) == 0) ++depth_;
    if (depth_ == image.height()) depth_ = 0;
    measuredFontHeight_ = fontHeight;
    return depth_;
  }

  mutable int measuredFontHeight_ = -1;
  mutable int depth_ = 0;
};

}  // namespace

void DrawCaptionOnFrameLine(QGroupBox* frame) {
  auto* style = new CaptionOnLineStyle;
  style->setParent(frame);
  frame->setStyle(style);
}

QFont FormFont(qreal pointSize, QFont::Weight weight) {
  QFont font;
  font.setFamilies({QString::fromLatin1(kFormFamily), QStringLiteral("Liberation Sans Narrow"),
                    QStringLiteral("Arial Narrow"), QStringLiteral("DejaVu Sans")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(qRound(pointSize * 96 / 72));
  font.setHintingPreference(QFont::PreferVerticalHinting);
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

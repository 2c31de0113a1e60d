#include "top_row.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <algorithm>

namespace tolvane {
namespace {

// `place` widened to the left by what `text` needs beyond `room`.
QRect GrownLeft(QRect place, int room, int text) {
  place.setLeft(place.left() - std::max(0, text - room));
  return place;
}

}  // namespace

// Qt keeps 2 pixels on each side of a line edit's text, and one for the cursor after it.
int LineEditRoom(const QLineEdit& box, int width) {
  QStyleOptionFrame option;
  option.initFrom(&box);
  option.rect.setWidth(width);
  option.lineWidth =
      box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
  const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &box);
  const QMargins margins = box.textMargins();
  return contents.width() - margins.left() - margins.right() - 2 * 2 - 1;
}

// A combo box draws its current entry a pixel in from each side of its edit field.
int ComboRoom(const QComboBox& combo, int width) {
  QStyleOptionComboBox option;
  option.initFrom(&combo);
  option.rect.setWidth(width);
  option.editable = combo.isEditable();
  option.frame = combo.hasFrame();
  return combo.style()
             ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &combo)
             .width() -
         2;
}

// The indicator has no border: its text may take the whole box, less the cursor's pixel, so
// that "#3/12" fits the layout's 33 pixels.
TopRow::TopRow(QLineEdit* pathBox, QComboBox* frameSelector, QLineEdit* positionIndicator)
    : pathBox_(pathBox),
      selector_(frameSelector),
      indicator_(positionIndicator),
      pathBoxPlace_(pathBox->geometry()),
      selectorPlace_(frameSelector->geometry()),
      indicatorPlace_(positionIndicator->geometry()) {
  constexpr int kInnerMargin = 2;  // Qt's, inside a line edit's contents
  indicator_->setTextMargins(-kInnerMargin, 0, -kInnerMargin, 0);
}

void TopRow::Fit() {
  const QRect indicator =
      GrownLeft(indicatorPlace_, LineEditRoom(*indicator_, indicatorPlace_.width()),
                indicator_->fontMetrics().horizontalAdvance(indicator_->text()));
  // The selector moves as far as the indicator's left end, then widens; the path box's right
  // end follows the selector's left end.
  QRect selector = selectorPlace_.translated(indicator.left() - indicatorPlace_.left(), 0);
  selector = GrownLeft(selector, ComboRoom(*selector_, selector.width()),
                       selector_->fontMetrics().horizontalAdvance(selector_->currentText()));
  QRect pathBox = pathBoxPlace_;
  pathBox.setRight(pathBox.right() + selector.left() - selectorPlace_.left());

  indicator_->setGeometry(indicator);
  selector_->setGeometry(selector);
  pathBox_->setGeometry(pathBox);
}

}  // namespace tolvane

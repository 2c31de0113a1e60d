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

TopRow::TopRow(QLineEdit* pathBox, QComboBox* frameSelector, QLineEdit* positionIndicator)
    : pathBox_(pathBox),
      selector_(frameSelector),
      indicator_(positionIndicator),
      pathBoxPlace_(pathBox->geometry()),
      selectorPlace_(frameSelector->geometry()),
      indicatorPlace_(positionIndicator->geometry()) {}

void TopRow::Fit() {
  const int count = selector_->count();
  // The last entry and the last position are the longest texts: the forms' digits are all
  // equally wide.
  const QString lastEntry = count > 0 ? selector_->itemText(count - 1) : QString();
  const QString lastPosition = QStringLiteral("#%1/%1").arg(count);
  const QFontMetrics indicatorFont = indicator_->fontMetrics();
  const int positionWidth = std::max(indicatorFont.horizontalAdvance(indicator_->text()),
                                     indicatorFont.horizontalAdvance(lastPosition));

  const QRect indicator =
      GrownLeft(indicatorPlace_, LineEditRoom(*indicator_, indicatorPlace_.width()), positionWidth);
  // The selector moves as far as the indicator's left end, then widens; the path box's right
  // end follows the selector's left end.
  QRect selector = selectorPlace_.translated(indicator.left() - indicatorPlace_.left(), 0);
  selector = GrownLeft(selector, ComboRoom(*selector_, selector.width()),
                       selector_->fontMetrics().horizontalAdvance(lastEntry));
  QRect pathBox = pathBoxPlace_;
  pathBox.setRight(pathBox.right() + selector.left() - selectorPlace_.left());

  indicator_->setGeometry(indicator);
  selector_->setGeometry(selector);
  pathBox_->setGeometry(pathBox);
}

}  // namespace tolvane

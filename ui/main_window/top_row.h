#pragma once

#include <QRect>

class QComboBox;
class QLineEdit;

namespace tolvane {

// The pixels a line edit `width` wide has for its text and the cursor after it: a longer text is
// scrolled, and its first or last pixels are not shown.
int LineEditRoom(const QLineEdit& box, int width);
// The pixels a combo box `width` wide has for its current entry.
int ComboRoom(const QComboBox& combo, int width);

// The right end of the window's top row: the path box, the frame selector and the position
// indicator. The selector and the indicator keep the places the layout gives them while the
// texts they show fit; a text too long for its box widens the box to the left by what it needs,
// and the path box, which has room to spare, gives up the width.
class TopRow {
 public:
  // Takes the three controls where the layout put them.
  TopRow(QLineEdit* pathBox, QComboBox* frameSelector, QLineEdit* positionIndicator);

  // Sizes the row for the selector's entry and the indicator's text shown now.
  void Fit();

 private:
  QLineEdit* pathBox_;
  QComboBox* selector_;
  QLineEdit* indicator_;
  QRect pathBoxPlace_;
  QRect selectorPlace_;
  QRect indicatorPlace_;
};

}  // namespace tolvane

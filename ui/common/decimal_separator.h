#pragma once

#include <QLocale>
#include <QString>

namespace tolvane {

// The decimal separator the user's locale writes numbers with. Separators that are not a single
// ASCII byte cannot appear in the 8-bit report, so those fall back to '.'. Needs QtCore only, so
// that the report tool shares it with the window.
inline char SeparatorOf(const QString& decimalPoint) {
  if (decimalPoint.size() == 1 && decimalPoint.front().unicode() > 0x20 &&
      decimalPoint.front().unicode() < 0x7F) {
    return static_cast<char>(decimalPoint.front().unicode());
  }
  return '.';
}

inline char SystemDecimalSeparator() {
  return SeparatorOf(QLocale::system().decimalPoint());
}

}  // namespace tolvane

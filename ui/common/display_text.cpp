/*
 * Turns Windows-1252 bytes into display text, with control characters made visible for one-line
 * boxes, and turns the system's file-name bytes into UTF-8.
 */
#include "display_text.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

namespace tolvane {

QString FromCodePage(std::string_view bytes) {
  QStringDecoder decoder("windows-1252");
  return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::string NamesAsUtf8(std::string_view text) {
  return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())))
      .toStdString();
}

QString ForOneLineBox(std::string_view bytes) {
  constexpr char16_t kControlPictures = 0x2400;
  constexpr char16_t kDeletePicture = 0x2421;
  QString text = FromCodePage(bytes);
  for (QChar& ch : text) {
    if (ch.unicode() < 0x20) {
      // Each C0 code point moves onto its control picture by offset: 0x0A becomes U+240A and 0x00
      // becomes U+2400.
      ch = QChar(static_cast<char16_t>(kControlPictures + ch.unicode()));
    } else if (ch.unicode() == 0x7F) {
      ch = QChar(kDeletePicture);
    } else if (ch.category() == QChar::Other_Control) {
      ch = QChar::ReplacementCharacter;
    }
  }
  return text;
}

}  // namespace tolvane

#include "windows1252.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace tolvane {

namespace {

// The characters of 0x80 to 0x9F; the rest of the code page is Latin-1, byte = code point.
constexpr char16_t kSpecials[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

struct Utf8Form {
  std::array<char, kUtf8PerWindows1252Max> bytes{};
  std::uint8_t length = 0;
};

constexpr Utf8Form Encode(char16_t codePoint) {
  Utf8Form form;
  if (codePoint < 0x80) {
    form.bytes = {static_cast<char>(codePoint)};
    form.length = 1;
  } else if (codePoint < 0x800) {
    form.bytes = {static_cast<char>(0xC0 | (codePoint >> 6)),
                  static_cast<char>(0x80 | (codePoint & 0x3F))};
    form.length = 2;
  } else {
    form.bytes = {static_cast<char>(0xE0 | (codePoint >> 12)),
                  static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)),
                  static_cast<char>(0x80 | (codePoint & 0x3F))};
    form.length = 3;
  }
  return form;
}

using Utf8Forms = std::array<Utf8Form, 256>;

constexpr Utf8Forms kForms = [] {
  Utf8Forms forms{};
  for (int byte = 0; byte < 256; ++byte) {
    const bool special = byte >= 0x80 && byte < 0xA0;
    forms[byte] = Encode(special ? kSpecials[byte - 0x80] : static_cast<char16_t>(byte));
  }
  return forms;
}();

constexpr char16_t kControlPictures = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;

constexpr Utf8Forms kPictureForms = [] {
  Utf8Forms forms = kForms;
  for (int byte = 0; byte < 0x20; ++byte)
    forms[byte] = Encode(static_cast<char16_t>(kControlPictures + byte));
  forms[0x7F] = Encode(kDeletePicture);
  return forms;
}();

const Utf8Forms& FormsFor(Controls controls) {
  return controls == Controls::kAsPictures ? kPictureForms : kForms;
}

constexpr std::uint64_t kEachByte = 0x0101010101010101;
constexpr std::uint64_t kHighBits = kEachByte << 7;

// Whether eight bytes are all written as they are: no byte of 0x80 or above and, for pictures,
// none below 0x20 (subtracting 0x20 borrows into its high bit) and no 0x7F (adding one carries
// into its high bit).
bool StaysAsItIs(std::uint64_t word, Controls controls) {
  if (controls == Controls::kAsTheyAre) return (word & kHighBits) == 0;
  return ((word | (word + kEachByte) | ((word - kEachByte * 0x20) & ~word)) & kHighBits) == 0;
}

std::size_t PutForm(char* out, const Utf8Forms& forms, unsigned char byte) {
  const Utf8Form& form = forms[byte];
  std::memcpy(out, form.bytes.data(), form.bytes.size());
  return form.length;
}

}  // namespace

std::size_t Windows1252ToUtf8(char* out, unsigned char byte, Controls controls) {
  return PutForm(out, FormsFor(controls), byte);
}

// Text of logs is mostly printable ASCII, which stays as it is: eight bytes of it are copied at
// once.
std::size_t Windows1252ToUtf8(char* out, std::string_view text, Controls controls) {
  const Utf8Forms& forms = FormsFor(controls);
  char* const start = out;
  const char* p = text.data();
  const char* const end = p + text.size();
  for (std::uint64_t word; end - p >= 8; p += 8) {
    std::memcpy(&word, p, sizeof word);
    if (StaysAsItIs(word, controls)) {
      std::memcpy(out, &word, sizeof word);
      out += sizeof word;
    } else {
      for (int i = 0; i < 8; ++i) out += PutForm(out, forms, static_cast<unsigned char>(p[i]));
    }
  }
  for (; p != end; ++p) out += PutForm(out, forms, static_cast<unsigned char>(*p));
  return static_cast<std::size_t>(out - start);
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string utf8(text.size() * kUtf8PerWindows1252Max, '\0');
  utf8.resize(Windows1252ToUtf8(utf8.data(), text));
  return utf8;
}

}  // namespace tolvane

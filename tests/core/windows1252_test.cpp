#include "model/windows1252.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <iconv.h>
#endif

#include <set>
#include <string>

namespace tolvane {
namespace {

using namespace std::string_literals;

std::string Utf8Of(unsigned char byte) {
  return Windows1252ToUtf8(std::string(1, static_cast<char>(byte)));
}

TEST(Windows1252Test, KnownCharacters) {
  const std::pair<unsigned char, std::string> cases[] = {
      {0x00, "\0"s},    {0x0A, "\n"},     {0x41, "A"},      {0x7F, "\x7F"},   {0x80, "\u20AC"},
      {0x81, "\u0081"}, {0x8D, "\u008D"}, {0x8F, "\u008F"}, {0x90, "\u0090"}, {0x9D, "\u009D"},
      {0x99, "\u2122"}, {0x9F, "\u0178"}, {0xA0, "\u00A0"}, {0xB0, "\u00B0"}, {0xFF, "\u00FF"},
  };
  for (const auto& [byte, utf8] : cases) EXPECT_EQ(Utf8Of(byte), utf8) << int(byte);
  EXPECT_EQ(Windows1252ToUtf8("20\xB0"
                              "C \x80"),
            "20\u00B0C \u20AC");
}

// Text is converted eight ASCII bytes at a time where it can: a character above 0x7F at any
// place of a longer text comes out as on its own.
TEST(Windows1252Test, TextConvertsAsItsBytesDo) {
  for (std::size_t place = 0; place < 20; ++place) {
    std::string text = "telemetry data:10012";
    text[place] = '\xB0';
    std::string expected;
    for (const char c : text) expected += Utf8Of(static_cast<unsigned char>(c));
    EXPECT_EQ(Windows1252ToUtf8(text), expected) << place;
  }
}

// With pictures, each control byte gives its picture (U+2400 + byte, U+2421 for 0x7F) wherever
// it stands in a text, and every other byte comes out as without them.
TEST(Windows1252Test, ControlBytesAsTheirPictures) {
  const auto picture = [](int byte) -> std::string {
    if (byte < 0x20) return "\xE2\x90"s + static_cast<char>(0x80 + byte);
    if (byte == 0x7F) return "\u2421";
    return Utf8Of(static_cast<unsigned char>(byte));
  };
  EXPECT_EQ(picture(0x00), "\u2400");
  EXPECT_EQ(picture(0x1F), "\u241F");
  for (int byte = 0; byte < 256; ++byte) {
    char single[kUtf8PerWindows1252Max];
    EXPECT_EQ(std::string(single, Windows1252ToUtf8(single, static_cast<unsigned char>(byte),
                                                    Controls::kAsPictures)),
              picture(byte))
        << byte;
    for (std::size_t place = 0; place < 20; ++place) {
      std::string text = "telemetry data:10012";
      text[place] = static_cast<char>(byte);
      std::string expected;
      for (const char c : text) expected += picture(static_cast<unsigned char>(c));
      std::string utf8(text.size() * kUtf8PerWindows1252Max, '\0');
      utf8.resize(Windows1252ToUtf8(utf8.data(), text, Controls::kAsPictures));
      EXPECT_EQ(utf8, expected) << "byte " << byte << " at " << place;
    }
  }
}

#ifndef _WIN32
// Against the system's own converter for every byte it defines; the five bytes it leaves
// undefined are checked above. No two bytes give the same character.
TEST(Windows1252Test, AgreesWithTheSystemConverter) {
  const iconv_t converter = ::iconv_open("UTF-8", "WINDOWS-1252");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no WINDOWS-1252 converter";
  std::set<std::string> characters;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string utf8 = Utf8Of(static_cast<unsigned char>(byte));
    characters.insert(utf8);
    char in = static_cast<char>(byte);
    char out[8];
    char* inPointer = &in;
    char* outPointer = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    if (::iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) == std::size_t(-1)) {
      EXPECT_TRUE(byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D)
          << byte;
      continue;
    }
    EXPECT_EQ(utf8, std::string(out, outPointer)) << byte;
  }
  ::iconv_close(converter);
  EXPECT_EQ(characters.size(), 256u);
}
#endif

#ifdef _WIN32
TEST(Windows1252Test, SystemSpecificCasesAreLeftToPosix) {
  GTEST_SKIP() << "the system converter is the C library's iconv: POSIX only";
}
#endif

}  // namespace
}  // namespace tolvane

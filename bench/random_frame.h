#pragma once

#include <cstdio>
#include <random>
#include <string>

// A frame text as the ground station receives them: plain-digit fields in their usual ranges,
// and three status bytes that may be anything but CR (0x0A included).
inline std::string RandomFrameText(std::mt19937& random) {
  char fields[32];
  std::snprintf(fields, sizeof fields, "%03u%03u%03u%02u%02u%02u%02u%02u%02u%02uX%02u",
                unsigned(random() % 500), unsigned(110 + random() % 25),
                unsigned(110 + random() % 25), unsigned(random() % 60), unsigned(random() % 60),
                unsigned(random() % 60), unsigned(random() % 60), unsigned(random() % 60),
                unsigned(random() % 60), unsigned(random() % 60), unsigned(25 + random() % 15));
  std::string text = fields;
  for (int i = 0; i < 3; ++i) {
    char status = static_cast<char>(random() % 256);
    if (status == '\r') status = '\n';
    text += status;
  }
  return text;
}

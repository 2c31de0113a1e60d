// Writes a realistic ground-station log for benchmarks: CRLF lines of 40 to 120 bytes, one in
// eight a frame line whose raw status bytes may be anything but CR (0x0A included).
//
//   make_log OUTPUT SIZE_MB [SEED]

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "random_frame.h"

namespace {

constexpr const char* kChatter[] = {
    "rx: signal -104 dBm, snr 11.2 dB, doppler -3.917 kHz, az 211.4 el 23.9",
    "tracking: rotator az 187.2 el 41.0, corrections applied, next step in 2 s",
    "beacon: callsign TLV1 heard, carrier locked, frame sync ok, crc ok",
    "station: tx idle, pa temp 38 C, swr 1.2, supply 13.8 V, fan normal, log rolled",
    "modem: afc +212 Hz, bit errors 0, descrambler locked, packets 1822",
};

std::string Timestamp(std::mt19937& random) {
  char text[32];
  std::snprintf(text, sizeof text, "2026-11-28 %02u:%02u:%02u ", unsigned(random() % 24),
                unsigned(random() % 60), unsigned(random() % 60));
  return text;
}

std::string FrameLine(std::mt19937& random) {
  std::string line = Timestamp(random) + "telemetry data:";
  return line + RandomFrameText(random);
}

std::string ChatterLine(std::mt19937& random) {
  std::string line = Timestamp(random) + kChatter[random() % std::size(kChatter)];
  line.resize(40 + random() % 81, '.');
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_log OUTPUT SIZE_MB [SEED]\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  const unsigned long long target = std::strtoull(argv[2], nullptr, 10) * 1000000ULL;
  std::mt19937 random(argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1);
  unsigned long long written = 0;
  std::string line;
  while (written < target) {
    line = random() % 8 == 0 ? FrameLine(random) : ChatterLine(random);
    line += "\r\n";
    written += std::fwrite(line.data(), 1, line.size(), out);
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}

// Writes a realistic ground-station log for benchmarks: CRLF lines of 40 to 120 bytes, one in
// eight a frame line whose raw status bytes may be anything but CR (0x0A included). Each line
// begins with a time of one day, at random; with --passes the times run on through passes of
// ten minutes, ninety minutes apart, a line every 50 to 150 ms, as a station writes them; with
// --pass N the log holds the Nth pass of such a season alone, its lines as close together as
// its size asks, as a station that writes one log per pass does. SIZE_MB may be a fraction.
//
//   make_log [--passes | --pass N] OUTPUT SIZE_MB [SEED]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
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

// The times of passes: ten minutes of lines, then ninety minutes without.
class PassClock {
 public:
  using Time = std::chrono::sys_time<std::chrono::microseconds>;
  static constexpr std::chrono::minutes kPass{10}, kGap{90};
  static constexpr Time kFirstPass =
      std::chrono::sys_days(std::chrono::year(2026) / 11 / 28) + std::chrono::hours(6);

  // From `start` on, a line every `step` microseconds, give or take half of it.
  PassClock(Time start, unsigned step) : passStart_(start), now_(start), step_(step) {}

  // The clock of pass `pass` (from 1) alone, its ten minutes filled with `bytes` of lines.
  static PassClock OnePass(unsigned long pass, unsigned long long bytes) {
    constexpr double kMeanLineBytes = 80;
    const double lines = std::max(1.0, static_cast<double>(bytes) / kMeanLineBytes);
    const auto step = std::chrono::duration<double, std::micro>(kPass).count() / lines;
    return PassClock(kFirstPass + (pass - 1) * (kPass + kGap), static_cast<unsigned>(step));
  }

  std::string Next(std::mt19937& random) {
    using namespace std::chrono;
    now_ += microseconds(step_ / 2 + random() % (step_ + 1));
    if (now_ - passStart_ > kPass) now_ = passStart_ = passStart_ + kPass + kGap;
    const sys_days day = floor<days>(now_);
    const year_month_day date(day);
    const hh_mm_ss clock(floor<milliseconds>(now_ - day));
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld.%03ld ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), long(clock.hours().count()),
                  long(clock.minutes().count()), long(clock.seconds().count()),
                  long(clock.subseconds().count()));
    return text;
  }

 private:
  Time passStart_;
  Time now_;
  unsigned step_;
};

// A line's time: of the passes when there is a clock of them, else of one day at random.
std::string LineTime(std::mt19937& random, PassClock* passes) {
  return passes != nullptr ? passes->Next(random) : Timestamp(random);
}

std::string FrameLine(std::mt19937& random, PassClock* passes) {
  std::string line = LineTime(random, passes) + "telemetry data:";
  return line + RandomFrameText(random);
}

std::string ChatterLine(std::mt19937& random, PassClock* passes) {
  std::string line = LineTime(random, passes) + kChatter[random() % std::size(kChatter)];
  line.resize(40 + random() % 81, '.');
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  bool passes = false;
  unsigned long pass = 0;  // the one pass of the log, from 1; 0: no pass of its own
  if (argc > 1 && std::strcmp(argv[1], "--passes") == 0) {
    passes = true;
    --argc;
    ++argv;
  } else if (argc > 2 && std::strcmp(argv[1], "--pass") == 0) {
    pass = std::max(1ul, std::strtoul(argv[2], nullptr, 10));
    argc -= 2;
    argv += 2;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: make_log [--passes | --pass N] OUTPUT SIZE_MB [SEED]\n");
    return 2;
  }
  // A fraction of a megabyte makes the small logs of many short passes (0.02: about 30 frames).
  const auto target = static_cast<unsigned long long>(std::strtod(argv[2], nullptr) * 1e6);
  std::optional<PassClock> clock;
  if (passes) clock.emplace(PassClock::kFirstPass, 100000);
  if (pass > 0) clock.emplace(PassClock::OnePass(pass, target));
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::mt19937 random(argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 1);
  unsigned long long written = 0;
  std::string line;
  PassClock* const times = clock ? &*clock : nullptr;
  while (written < target) {
    line = random() % 8 == 0 ? FrameLine(random, times) : ChatterLine(random, times);
    line += "\r\n";
    written += std::fwrite(line.data(), 1, line.size(), out);
  }
  if (std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}

/*
 * Builds telemetry log text and frame stores for tests: FrameText formats a frame's fixed-width
 * digits followed by its raw status bytes, and the line builders wrap that with a time stamp,
 * "telemetry data:" and CRLF; NumberedLog and NumberedFrames mix in chatter lines and vary the
 * fields with each frame's number. WriteFile and ReadFile move bytes to and from disk unchanged.
 */
#include "test_logs.h"

#include <QFile>
#include <cstdio>
#include <stdexcept>

namespace tolvane::testing {

std::string FrameText(const FrameFields& f) {
  char text[64];
  const int length = std::snprintf(
      text, sizeof text, "%03d%03d%03d%02d%02d%02d%02d%02d%02d%02dX%02d", f.solarCharge, f.battery1,
      f.battery2, f.temperatures[0], f.temperatures[1], f.temperatures[2], f.temperatures[3],
      f.temperatures[4], f.temperatures[5], f.temperatures[6], f.alkaline);
  // The status bytes are appended as a std::string, so NUL and control bytes among them are kept.
  return std::string(text, static_cast<std::size_t>(length)) + f.statusBytes;
}

std::string FrameLine(const FrameFields& fields) {
  return "2026-12-01 10:00:00 telemetry data:" + FrameText(fields) + "\r\n";
}

std::string ChatterLine(std::size_t number) {
  return "2026-12-01 10:00:00 rx: signal -" + std::to_string(100 + number % 20) + " dBm\r\n";
}

std::string SolarLine(const std::string& time, int solar) {
  FrameFields fields;
  fields.solarCharge = solar;
  // An empty time leaves the line starting with "telemetry data:", with no time stamp.
  return (time.empty() ? "" : time + " ") + "telemetry data:" + FrameText(fields) + "\r\n";
}

FrameFields NumberedFrame(std::size_t k) {
  FrameFields fields;
  // Each field cycles with k, so neighbouring frames differ: k = 1003 gives solar 3, battery1 103,
  // alkaline 34 and temperature 3.
  fields.solarCharge = static_cast<int>(k % 1000);
  fields.battery1 = 100 + static_cast<int>(k % 50);
  fields.alkaline = 30 + static_cast<int>(k % 9);
  fields.temperatures[2] = static_cast<int>(k % 100);
  return fields;
}

std::string NumberedLog(std::size_t frames) {
  std::string log;
  log.reserve(frames * 100);
  for (std::size_t k = 1; k <= frames; ++k) {
    // Chatter comes before every even-numbered frame: three frames give frame, chatter and frame,
    // then frame.
    if (k % 2 == 0) log += ChatterLine(k);
    log += FrameLine(NumberedFrame(k));
  }
  return log;
}

void WriteFile(const QString& path, const std::string& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size())) {
    throw std::runtime_error("cannot write test file " + path.toStdString());
  }
}

std::string ReadFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

std::string NumberedFrames(std::size_t first, std::size_t last) {
  std::string lines;
  for (std::size_t k = first; k <= last; ++k) lines += ChatterLine(k) + FrameLine(NumberedFrame(k));
  return lines;
}

void AppendValues(FrameStore& store, const std::vector<float>& values) {
  for (const float value : values) {
    FrameRecord frame;
    frame.Values[0] = value;
    store.Append(frame);
  }
}

std::shared_ptr<FrameStore> StoreOfValues(const std::vector<float>& values) {
  auto store = std::make_shared<FrameStore>();
  AppendValues(*store, values);
  return store;
}

}  // namespace tolvane::testing

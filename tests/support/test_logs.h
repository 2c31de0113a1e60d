#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "model/frame_store.h"

namespace tolvane::testing {

// One telemetry frame as the satellite sends it; fields are written as the frame format puts
// them (batteries in tenths of a volt).
struct FrameFields {
  int solarCharge = 100;
  int battery1 = 123;
  int battery2 = 125;
  std::array<int, 7> temperatures{20, 21, 22, 23, 24, 25, 26};
  int alkaline = 35;
  std::string statusBytes = "A\x05\xFF";
};

std::string FrameText(const FrameFields& fields);

// A frame line among station chatter, CRLF-terminated.
std::string FrameLine(const FrameFields& fields);
std::string ChatterLine(std::size_t number);

// A frame line at `time` (none when empty) whose Solar Charge reads `solar`.
std::string SolarLine(const std::string& time, int solar);

// Frame k (from 1) of a generated log: its fields vary with k so that frames tell apart.
FrameFields NumberedFrame(std::size_t k);

// Frames `first` to `last` of a numbered log, each after a chatter line.
std::string NumberedFrames(std::size_t first, std::size_t last);

// A log of `frames` numbered frames, every third line station chatter.
std::string NumberedLog(std::size_t frames);

// Appends a frame to `store` for each value, holding the value in channel 0.
void AppendValues(FrameStore& store, const std::vector<float>& values);
std::shared_ptr<FrameStore> StoreOfValues(const std::vector<float>& values);

void WriteFile(const QString& path, const std::string& bytes);
std::string ReadFile(const QString& path);

}  // namespace tolvane::testing

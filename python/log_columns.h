#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/frame_record.h"

namespace tolvane {

// The frames of one log as columns laid out the way numpy reads them without a copy: values and
// status bytes one row per frame, raw texts in fixed slots beside their lengths.
struct LogColumns {
  std::vector<float> values;                // kChannelCount per frame, in channel order
  std::vector<std::uint8_t> status;         // kStatusByteCount per frame; 0 where missing
  std::vector<std::uint8_t> statusMissing;  // 1 where the frame text ends before the byte
  std::vector<char> raw;                    // kFrameTextLength per frame
  std::vector<std::uint8_t> rawLength;

  std::size_t FrameCount() const { return rawLength.size(); }
  // The raw text of frame index `index` (from 0).
  std::string_view Raw(std::size_t index) const {
    return {raw.data() + index * kFrameTextLength, rawLength[index]};
  }
  void Append(const FrameRecord& frame);
};

}  // namespace tolvane

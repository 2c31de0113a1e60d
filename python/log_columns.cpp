/*
 * Adds one frame to every column, so each column grows by one fixed-size row and a frame's index
 * finds its row.
 */
#include "log_columns.h"

namespace tolvane {

void LogColumns::Append(const FrameRecord& frame) {
  values.insert(values.end(), frame.Values.begin(), frame.Values.end());
  for (std::size_t position = kFirstStatusByte; position < kFrameTextLength; ++position) {
    const bool present = position < frame.RawLength;
    // A status byte at or past the frame's text length reads 0, with statusMissing marking it.
    status.push_back(present ? static_cast<std::uint8_t>(frame.RawBytes[position]) : 0);
    statusMissing.push_back(present ? 0 : 1);
  }
  // The whole slot is kept, even past RawLength, so Raw finds frame i at i times kFrameTextLength.
  raw.insert(raw.end(), frame.RawBytes.begin(), frame.RawBytes.end());
  rawLength.push_back(frame.RawLength);
}

}  // namespace tolvane

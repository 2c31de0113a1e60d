#include "frame_store.h"

#include "text_forms.h"

namespace tolvane {

std::string FrameList::operator[](std::size_t index) const {
  return FrameNumberText(index + 1);
}

void FrameStore::Append(const FrameRecord& frame) {
  const std::size_t slot = count_ % kChunkFrames;
  if (slot == 0 && count_ / kChunkFrames == chunks_.size()) {
    chunks_.push_back(std::make_unique<FrameRecord[]>(kChunkFrames));
  }
  chunks_[count_ / kChunkFrames][slot] = frame;
  ++count_;
}

void FrameStore::Clear() {
  chunks_.clear();
  count_ = 0;
}

}  // namespace tolvane

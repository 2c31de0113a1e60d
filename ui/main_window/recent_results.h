#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace tolvane {

// Remembers the result of a pure computation for recently seen keys, one key per slot
// (direct-mapped). Telemetry repeats a few hundred distinct values per channel over millions of
// frames, so a value's text is made and read back once instead of once per frame.
template <typename Key, typename Value, typename Hash, std::size_t kSlots = 4096>
class RecentResults {
  static_assert((kSlots & (kSlots - 1)) == 0, "slot count must be a power of two");

 public:
  template <typename Compute>
  const Value& Get(const Key& key, Compute&& compute) {
    Slot& slot = (*slots_)[Hash{}(key) & (kSlots - 1)];
    if (!slot.used || !(slot.key == key)) {
      slot.value = compute(key);
      slot.key = key;
      slot.used = true;
    }
    return slot.value;
  }

 private:
  struct Slot {
    Key key{};
    Value value{};
    bool used = false;
  };
  std::unique_ptr<std::array<Slot, kSlots>> slots_ = std::make_unique<std::array<Slot, kSlots>>();
};

}  // namespace tolvane

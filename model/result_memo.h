#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tolvane {

// Remembers the result of a pure computation for up to kSlots / 2 distinct keys; further keys
// are computed each time. Results are small values, handed out as copies. Telemetry repeats a few
// hundred distinct values per channel over millions of frames, so a value's text is made and read
// back once instead of once per frame. Keys whose slots clash go to the next free slot (linear
// probing) rather than pushing each other out, which would make both be computed again and again.
//
// Hash gives 64 bits; the slot is taken from the highest ones, where a multiplicative hash mixes
// best.
template <typename Key, typename Value, typename Hash, std::size_t kSlots = 4096>
class ResultMemo {
  static_assert(std::has_single_bit(kSlots), "slot count must be a power of two");

 public:
  template <typename Compute>
  Value Get(const Key& key, Compute&& compute) {
    std::size_t index = static_cast<std::size_t>(Hash{}(key) >> (64 - kSlotBits));
    for (;;) {
      Slot& slot = (*slots_)[index];
      if (slot.used && slot.key == key) return slot.value;
      if (!slot.used) return Keep(slot, key, compute);
      index = (index + 1) & (kSlots - 1);
    }
  }

 private:
  static constexpr int kSlotBits = std::countr_zero(kSlots);
  struct Slot {
    Key key{};
    Value value{};
    bool used = false;
  };

  template <typename Compute>
  Value Keep(Slot& slot, const Key& key, Compute& compute) {
    if (kept_ == kSlots / 2) return compute(key);  // half full: a free slot stays near every key
    slot.value = compute(key);
    slot.key = key;
    slot.used = true;
    ++kept_;
    return slot.value;
  }

  std::unique_ptr<std::array<Slot, kSlots>> slots_ = std::make_unique<std::array<Slot, kSlots>>();
  std::size_t kept_ = 0;
};

// Hashes a float's bits (the memo's key for a value) by multiplying with 2^64 / phi, which
// spreads keys that differ only in their low bits over the highest bits.
struct FloatBitsHash {
  std::uint64_t operator()(std::uint32_t bits) const { return bits * 0x9E3779B97F4A7C15u; }
};

}  // namespace tolvane

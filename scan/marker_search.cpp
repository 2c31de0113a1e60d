#include "marker_search.h"

#include <cstring>

#include "model/frame_record.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TOLVANE_X86 1
#endif

namespace tolvane {

namespace {

// Candidates are filtered on two of the marker's rarer bytes, 'y' and ':', before the whole
// marker is compared; ordinary station chatter seldom has both at the right distance.
constexpr std::size_t kMarkerLength = kFrameMarker.size();
constexpr std::size_t kProbeA = 8;                  // 'y'
constexpr std::size_t kProbeB = kMarkerLength - 1;  // ':'
static_assert(kFrameMarker[kProbeA] == 'y' && kFrameMarker[kProbeB] == ':');

bool MarkerAt(const char* p) {
  return std::memcmp(p, kFrameMarker.data(), kMarkerLength) == 0;
}

const char* FindMarkerPortable(const char* begin, const char* end) {
  if (end - begin < static_cast<std::ptrdiff_t>(kMarkerLength)) return end;
  const char* const last = end - kMarkerLength;
  for (const char* p = begin; p <= last; ++p) {
    p = static_cast<const char*>(std::memchr(p + kProbeB, ':', last - p + 1));
    if (p == nullptr) return end;
    p -= kProbeB;
    if (MarkerAt(p)) return p;
  }
  return end;
}

#ifdef TOLVANE_X86
// Checks the candidate start positions set in `mask` (bit i: start at base + i) in order.
const char* FirstMarkerInMask(const char* base, unsigned mask) {
  while (mask != 0) {
    const char* const candidate = base + __builtin_ctz(mask);
    if (MarkerAt(candidate)) return candidate;
    mask &= mask - 1;
  }
  return nullptr;
}

const char* FindMarkerSse2(const char* begin, const char* end) {
  constexpr std::ptrdiff_t kWidth = 16;
  const __m128i probeA = _mm_set1_epi8(kFrameMarker[kProbeA]);
  const __m128i probeB = _mm_set1_epi8(kFrameMarker[kProbeB]);
  const char* p = begin;
  for (; end - p >= static_cast<std::ptrdiff_t>(kProbeB) + kWidth; p += kWidth) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kProbeA));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + kProbeB));
    const unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, probeA), _mm_cmpeq_epi8(b, probeB))));
    if (mask != 0) {
      if (const char* hit = FirstMarkerInMask(p, mask)) return hit;
    }
  }
  return FindMarkerPortable(p, end);
}

// Byte i is all ones when a marker starting at p + i has both probe bytes in place.
__attribute__((target("avx2"))) inline __m256i ProbeHitsAvx2(const char* p, __m256i probeA,
                                                             __m256i probeB) {
  const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + kProbeA));
  const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + kProbeB));
  return _mm256_and_si256(_mm256_cmpeq_epi8(a, probeA), _mm256_cmpeq_epi8(b, probeB));
}

__attribute__((target("avx2"))) const char* FindMarkerAvx2(const char* begin, const char* end) {
  constexpr std::ptrdiff_t kWidth = 32;
  const __m256i probeA = _mm256_set1_epi8(kFrameMarker[kProbeA]);
  const __m256i probeB = _mm256_set1_epi8(kFrameMarker[kProbeB]);
  const char* p = begin;
  // Two vectors a round: candidates are rare, so one test of both masks is what usually runs.
  for (; end - p >= static_cast<std::ptrdiff_t>(kProbeB) + 2 * kWidth; p += 2 * kWidth) {
    const __m256i low = ProbeHitsAvx2(p, probeA, probeB);
    const __m256i high = ProbeHitsAvx2(p + kWidth, probeA, probeB);
    const __m256i any = _mm256_or_si256(low, high);
    if (_mm256_testz_si256(any, any)) continue;
    if (const char* hit = FirstMarkerInMask(p, static_cast<unsigned>(_mm256_movemask_epi8(low)))) {
      return hit;
    }
    if (const char* hit =
            FirstMarkerInMask(p + kWidth, static_cast<unsigned>(_mm256_movemask_epi8(high)))) {
      return hit;
    }
  }
  return FindMarkerSse2(p, end);
}

using FindFunction = const char* (*)(const char*, const char*);

FindFunction ChooseFind() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? FindMarkerAvx2 : FindMarkerSse2;
}
#endif

}  // namespace

const char* FindMarker(const char* begin, const char* end) {
#ifdef TOLVANE_X86
  static const FindFunction find = ChooseFind();
  return find(begin, end);
#else
  return FindMarkerPortable(begin, end);
#endif
}

}  // namespace tolvane

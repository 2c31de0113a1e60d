#include "drawable_values.h"

#include <algorithm>

// Every x86-64 processor has SSE2; elsewhere (ARM) the values are read one at a time. A build
// may ask for the plain loop on x86-64 as well: the tests do, to check that both give the same.
#if (defined(__SSE2__) || defined(_M_X64)) && !defined(TOLVANE_PLAIN_DRAWABLE_RANGE)
#define TOLVANE_DRAWABLE_RANGE_SSE2 1
#include <emmintrin.h>
#else
#define TOLVANE_DRAWABLE_RANGE_SSE2 0
#endif

namespace tolvane {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Widens [low, high] to the drawable values of [p, end), one value at a time.
void WidenByEach(const float* p, const float* end, float& low, float& high) {
  for (; p != end; ++p) {
    if (!IsDrawable(*p)) continue;
    low = std::min(low, *p);
    high = std::max(high, *p);
  }
}

#if TOLVANE_DRAWABLE_RANGE_SSE2
// Widens [low, high] eight values at a time, in two lanes of four, while eight are left; returns
// where it stopped. A pixel column of a big log holds thousands of rows.
const float* WidenByEights(const float* p, const float* end, float& low, float& high) {
  const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
  const __m128 plusInfinity = _mm_set1_ps(kInfinity);
  const __m128 minusInfinity = _mm_set1_ps(-kInfinity);
  __m128 lows[2] = {plusInfinity, plusInfinity};
  __m128 highs[2] = {minusInfinity, minusInfinity};
  for (; end - p >= 8; p += 8) {
    for (int lane = 0; lane < 2; ++lane) {
      const __m128 values = _mm_loadu_ps(p + 4 * lane);
      // Values that cannot be drawn count as +infinity for the lowest, -infinity for the highest.
      const __m128 drawable = _mm_cmple_ps(_mm_and_ps(values, magnitudeBits), largest);
      const __m128 drawn = _mm_and_ps(drawable, values);
      lows[lane] = _mm_min_ps(lows[lane], _mm_or_ps(drawn, _mm_andnot_ps(drawable, plusInfinity)));
      highs[lane] =
          _mm_max_ps(highs[lane], _mm_or_ps(drawn, _mm_andnot_ps(drawable, minusInfinity)));
    }
  }
  alignas(16) float laneLows[4];
  alignas(16) float laneHighs[4];
  _mm_store_ps(laneLows, _mm_min_ps(lows[0], lows[1]));
  _mm_store_ps(laneHighs, _mm_max_ps(highs[0], highs[1]));
  low = std::min({low, laneLows[0], laneLows[1], laneLows[2], laneLows[3]});
  high = std::max({high, laneHighs[0], laneHighs[1], laneHighs[2], laneHighs[3]});
  return p;
}
#endif

}  // namespace

std::pair<float, float> DrawableRange(const float* begin, const float* end) {
  float low = kInfinity;
  float high = -kInfinity;
  const float* p = begin;
#if TOLVANE_DRAWABLE_RANGE_SSE2
  p = WidenByEights(p, end, low, high);
#endif
  WidenByEach(p, end, low, high);
  return {low, high};
}

}  // namespace tolvane

#include "drawable_values.h"

#include <emmintrin.h>

#include <algorithm>

namespace tolvane {

// Eight values at a time, in two lanes of four: a pixel column of a big log holds thousands of
// rows.
std::pair<float, float> DrawableRange(const float* begin, const float* end) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 largest = _mm_set1_ps(std::numeric_limits<float>::max());
  const __m128 plusInfinity = _mm_set1_ps(kInfinity);
  const __m128 minusInfinity = _mm_set1_ps(-kInfinity);
  __m128 low[2] = {plusInfinity, plusInfinity};
  __m128 high[2] = {minusInfinity, minusInfinity};
  const float* p = begin;
  for (; end - p >= 8; p += 8) {
    for (int lane = 0; lane < 2; ++lane) {
      const __m128 values = _mm_loadu_ps(p + 4 * lane);
      // Values that cannot be drawn count as +infinity for the lowest, -infinity for the highest.
      const __m128 drawable = _mm_cmple_ps(_mm_and_ps(values, magnitudeBits), largest);
      const __m128 drawn = _mm_and_ps(drawable, values);
      low[lane] = _mm_min_ps(low[lane], _mm_or_ps(drawn, _mm_andnot_ps(drawable, plusInfinity)));
      high[lane] = _mm_max_ps(high[lane], _mm_or_ps(drawn, _mm_andnot_ps(drawable, minusInfinity)));
    }
  }
  alignas(16) float lows[4];
  alignas(16) float highs[4];
  _mm_store_ps(lows, _mm_min_ps(low[0], low[1]));
  _mm_store_ps(highs, _mm_max_ps(high[0], high[1]));
  float lowValue = std::min({lows[0], lows[1], lows[2], lows[3]});
  float highValue = std::max({highs[0], highs[1], highs[2], highs[3]});
  for (; p != end; ++p) {
    if (!IsDrawable(*p)) continue;
    lowValue = std::min(lowValue, *p);
    highValue = std::max(highValue, *p);
  }
  return {lowValue, highValue};
}

}  // namespace tolvane

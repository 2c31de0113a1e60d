#include "frame_views.h"

#include <algorithm>
#include <cmath>

namespace tolvane {
namespace {

constexpr double kNoKey = std::numeric_limits<double>::quiet_NaN();
// A pause longer than this many of the frames' usual spacings breaks the line.
constexpr double kBreakSpacings = 10;
// The usual spacing is the median of the spacings of at most this many pairs of frames.
constexpr std::size_t kSpacingSamples = 4096;

bool Counts(FrameTime time, bool dated) {
  return dated ? time.HasDate() : time.Kind() == TimeKind::TimeOfDay;
}

double Seconds(FrameTime time) {
  return static_cast<double>(time.Micros()) / static_cast<double>(FrameTime::kMicrosPerSecond);
}

// Ten times the median of the positive spacings of pairs spread evenly over the keys.
double BreakSpacingOf(const std::vector<double>& keys) {
  if (keys.size() < 2) return std::numeric_limits<double>::infinity();
  const std::size_t step = std::max<std::size_t>(1, (keys.size() - 1) / kSpacingSamples);
  std::vector<double> spacings;
  for (std::size_t i = 0; i + 1 < keys.size(); i += step) {
    if (keys[i + 1] > keys[i]) spacings.push_back(keys[i + 1] - keys[i]);
  }
  if (spacings.empty()) return std::numeric_limits<double>::infinity();
  const auto middle = spacings.begin() + static_cast<std::ptrdiff_t>(spacings.size() / 2);
  std::nth_element(spacings.begin(), middle, spacings.end());
  return kBreakSpacings * *middle;
}

}  // namespace

FrameKeys FrameKeys::Times(std::shared_ptr<const FrameStore> store, const FrameKeys& earlier) {
  FrameKeys keys(std::move(store));
  keys.times_ = earlier.times_ != nullptr && earlier.store_ == keys.store_
                    ? earlier.times_
                    : std::make_shared<TimeColumn>();
  Extend(*keys.times_, *keys.store_);
  return keys;
}

// Reads the keys from the last one held on (the store's last frame may have been read again).
// Keys of times of day alone are made again from the start once a date turns up, and so are
// keys that still wait for a first time.
void FrameKeys::Extend(TimeColumn& column, const FrameStore& store) {
  std::vector<double>& keys = column.keys;
  std::size_t from = keys.empty() ? 0 : keys.size() - 1;
  if (!keys.empty() && std::isnan(keys.front())) from = 0;
  for (bool again = true; again;) {
    again = false;
    keys.resize(from);
    if (from == 0) keys.reserve(store.FrameCount());  // made whole: one allocation, not twenty
    double latest = from == 0 ? kNoKey : keys.back();
    for (std::size_t number = from + 1; number <= store.FrameCount(); ++number) {
      const FrameTime time = store.Time(number);
      if (time.HasDate() && !column.dated) {
        column.dated = again = true;
        from = 0;
        break;
      }
      if (Counts(time, column.dated))
        latest = std::isnan(latest) ? Seconds(time) : std::max(latest, Seconds(time));
      keys.push_back(latest);
    }
  }
  const auto firstTimed =
      std::find_if(keys.begin(), keys.end(), [](double k) { return !std::isnan(k); });
  if (firstTimed != keys.end()) std::fill(keys.begin(), firstTimed, *firstTimed);
  column.breakSpacing = BreakSpacingOf(keys);
}

}  // namespace tolvane

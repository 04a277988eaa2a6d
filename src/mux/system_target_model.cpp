#include "mux/system_target_model.h"

#include <algorithm>

namespace brambling {

StreamBuffer::StreamBuffer(int64_t capacity, std::vector<Unit> units) : capacity_(capacity) {
  ends_.reserve(units.size());
  removals_.reserve(units.size());
  int64_t end = 0;
  int64_t last = INT64_MIN;
  for (const Unit& unit : units) {
    end += unit.bytes;
    last = std::max(last, unit.removalTime);
    ends_.push_back(end);
    removals_.push_back(last);
  }
}

int StreamBuffer::UnitAt(int64_t pos) const {
  return static_cast<int>(std::upper_bound(ends_.begin(), ends_.end(), pos) - ends_.begin());
}

int64_t StreamBuffer::Occupancy(int64_t time) const {
  const auto removed = std::upper_bound(removals_.begin(), removals_.end(), time) - removals_.begin();
  const int64_t gone = removed == 0 ? 0 : ends_[static_cast<std::size_t>(removed) - 1];
  return std::max<int64_t>(0, sent_ - gone);
}

int64_t StreamBuffer::EarliestTime(int64_t payload, int64_t notBefore) const {
  // Bytes that must have left: everything beyond the capacity.
  const int64_t mustLeave = sent_ + payload - capacity_;
  if (mustLeave <= 0) return notBefore;
  // The first unit whose end covers mustLeave leaves last of those needed.
  const auto it = std::lower_bound(ends_.begin(), ends_.end(), mustLeave);
  if (it == ends_.end()) return INT64_MAX;
  return std::max(notBefore, removals_[static_cast<std::size_t>(it - ends_.begin())]);
}

int64_t StreamBuffer::NextDeadline() const {
  const int unit = UnitAt(sent_);
  return unit < static_cast<int>(removals_.size()) ? removals_[static_cast<std::size_t>(unit)] : INT64_MAX;
}

}  // namespace brambling

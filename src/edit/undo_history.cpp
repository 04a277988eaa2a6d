#include "edit/undo_history.h"

#include <algorithm>
#include <cstring>

namespace brambling {

namespace {

constexpr std::size_t kBlock = 256;
constexpr std::size_t kWord = 4;
constexpr std::size_t kMergeGap = 16;

class RangeCollector {
 public:
  explicit RangeCollector(std::vector<ByteRange>& out) : out_(out) {}
  void Note(std::size_t begin, std::size_t end) {
    if (open_ && begin <= end_ + kMergeGap) {
      end_ = end;
      return;
    }
    Close();
    open_ = true;
    begin_ = begin;
    end_ = end;
  }
  void Close() {
    if (open_) out_.push_back({static_cast<uint32_t>(begin_), static_cast<uint32_t>(end_ - begin_)});
    open_ = false;
  }

 private:
  std::vector<ByteRange>& out_;
  bool open_ = false;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

const std::string kNoLabel;

}  // namespace

std::vector<ByteRange> ChangedRanges(const uint8_t* a, const uint8_t* b, std::size_t size) {
  std::vector<ByteRange> ranges;
  RangeCollector collect(ranges);
  std::size_t i = 0;
  for (; i + kBlock <= size; i += kBlock) {
    if (std::memcmp(a + i, b + i, kBlock) == 0) continue;
    for (std::size_t j = i; j < i + kBlock; j += kWord)
      if (std::memcmp(a + j, b + j, kWord) != 0) collect.Note(j, j + kWord);
  }
  for (; i < size; i += kWord) {
    const std::size_t n = std::min(kWord, size - i);
    if (std::memcmp(a + i, b + i, n) != 0) collect.Note(i, i + n);
  }
  collect.Close();
  return ranges;
}

std::size_t UndoStep::Memory() const {
  return sizeof(UndoStep) + label.capacity() + ranges.capacity() * sizeof(ByteRange) + bytes.capacity();
}

bool UndoHistory::Record(const std::string& label, uint8_t* before, const uint8_t* after, std::size_t size,
                         int viewBefore, int viewAfter) {
  std::vector<ByteRange> ranges = ChangedRanges(before, after, size);
  if (ranges.empty()) return false;
  UndoStep step;
  step.label = label;
  step.viewBefore = viewBefore;
  step.viewAfter = viewAfter;
  std::size_t total = 0;
  for (const ByteRange& r : ranges) total += r.length;
  step.bytes.resize(total);
  std::size_t at = 0;
  for (const ByteRange& r : ranges) {
    std::memcpy(step.bytes.data() + at, before + r.offset, r.length);
    std::memcpy(before + r.offset, after + r.offset, r.length);
    at += r.length;
  }
  step.ranges = std::move(ranges);

  while (steps_.size() > done_) {
    memory_ -= steps_.back().Memory();
    steps_.pop_back();
  }
  memory_ += step.Memory();
  steps_.push_back(std::move(step));
  done_ = steps_.size();
  while (memory_ > limit_ && steps_.size() > 1) DropOldest();
  return true;
}

void UndoHistory::DropOldest() {
  memory_ -= steps_.front().Memory();
  steps_.pop_front();
  if (done_ > 0) --done_;
}

void UndoHistory::Swap(UndoStep& step, uint8_t* project, uint8_t* mirror) {
  std::size_t at = 0;
  for (const ByteRange& r : step.ranges) {
    uint8_t* held = step.bytes.data() + at;
    std::swap_ranges(held, held + r.length, project + r.offset);
    std::memcpy(mirror + r.offset, project + r.offset, r.length);
    at += r.length;
  }
}

const UndoStep* UndoHistory::Undo(uint8_t* project, uint8_t* mirror) {
  if (!CanUndo()) return nullptr;
  UndoStep& step = steps_[--done_];
  Swap(step, project, mirror);
  return &step;
}

const UndoStep* UndoHistory::Redo(uint8_t* project, uint8_t* mirror) {
  if (!CanRedo()) return nullptr;
  UndoStep& step = steps_[done_++];
  Swap(step, project, mirror);
  return &step;
}

const std::string& UndoHistory::UndoLabel() const { return CanUndo() ? steps_[done_ - 1].label : kNoLabel; }
const std::string& UndoHistory::RedoLabel() const { return CanRedo() ? steps_[done_].label : kNoLabel; }

void UndoHistory::Clear() {
  steps_.clear();
  done_ = 0;
  memory_ = 0;
}

}  // namespace brambling

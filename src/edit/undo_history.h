// Undo as data: each step keeps only the byte ranges of the Project that it
// changed, holding the other state's bytes of those ranges (the state
// before while the step is done, the state after while it is undone).
// Undoing or redoing swaps them with the project's, so a step costs about
// what it changed, in both directions. The history is capped by memory;
// the oldest steps go first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace brambling {

inline constexpr std::size_t kDefaultHistoryLimit = std::size_t{64} << 20;  // 64 MiB

struct ByteRange {
  uint32_t offset = 0;
  uint32_t length = 0;
  bool operator==(const ByteRange&) const = default;
};

// Where a and b differ, in ascending order, in whole 4-byte words; runs
// closer than 16 equal bytes are merged (a range costs 8 bytes to note).
std::vector<ByteRange> ChangedRanges(const uint8_t* a, const uint8_t* b, std::size_t size);

struct UndoStep {
  std::string label;  // UTF-8: the menu text of the operation
  std::vector<ByteRange> ranges;
  std::vector<uint8_t> bytes;  // the ranges' bytes of the other state, in range order
  int viewBefore = -1;         // the page the editor showed before and after
  int viewAfter = -1;

  std::size_t Memory() const;
};

class UndoHistory {
 public:
  explicit UndoHistory(std::size_t memoryLimit = kDefaultHistoryLimit) : limit_(memoryLimit) {}

  // Makes the step that brings `after` back to `before` from their
  // differences and then brings `before` up to `after` (so it can go on
  // serving as the state before the next step). No step when nothing
  // differs: false. Drops every undone step, then the oldest ones while the
  // history holds more than its limit.
  bool Record(const std::string& label, uint8_t* before, const uint8_t* after, std::size_t size, int viewBefore,
              int viewAfter);

  bool CanUndo() const { return done_ > 0; }
  bool CanRedo() const { return done_ < steps_.size(); }
  const std::string& UndoLabel() const;
  const std::string& RedoLabel() const;

  // Swaps the step's bytes into project and copies them into mirror too
  // (the document's image of the state before the next step). Null when
  // there is nothing to undo (redo).
  const UndoStep* Undo(uint8_t* project, uint8_t* mirror);
  const UndoStep* Redo(uint8_t* project, uint8_t* mirror);

  void Clear();
  std::size_t MemoryUsed() const { return memory_; }
  std::size_t memoryLimit() const { return limit_; }
  std::size_t StepCount() const { return steps_.size(); }
  std::size_t DoneCount() const { return done_; }
  // Ranges of the step the next Undo (Redo) applies, for telling what changed.
  const UndoStep* NextUndo() const { return CanUndo() ? &steps_[done_ - 1] : nullptr; }
  const UndoStep* NextRedo() const { return CanRedo() ? &steps_[done_] : nullptr; }

 private:
  void Swap(UndoStep& step, uint8_t* project, uint8_t* mirror);
  void DropOldest();

  std::deque<UndoStep> steps_;
  std::size_t done_ = 0;
  std::size_t memory_ = 0;
  std::size_t limit_;
};

}  // namespace brambling

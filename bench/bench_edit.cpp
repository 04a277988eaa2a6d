// Editing steps on a full page store (128 pages, 3,584 slots), each with its
// undo record: a label drag, a menu-button delete that moves every later
// slot, and the undo and redo of a page inserted in front of all others.
// Every sample is one step; the counters give the median and the worst in
// microseconds and the bytes the step keeps in the history.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/sjis.h"
#include "edit/document.h"
#include "edit/drag_session.h"
#include "edit/item_operations.h"
#include "model/page_store.h"
#include "model/project.h"

namespace brambling {
namespace {

// Steps per benchmark, taken in a loop inside the single pass that Iterations(1) allows, so this
// is also the number of samples behind each counter.
constexpr int kSamples = 200;

// Plays the user: Yes to a Yes/No question and Ok to the rest, so an operation that asks first
// runs on without waiting.
class YesSink : public MessageSink {
 public:
  MessageAnswer Show(const std::string&, MessageIcon, const std::string&, MessageButtons buttons) override {
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
  }
};

// EditContext takes a DialogHost, so one has to exist; each Run returns false at once and leaves
// its request untouched.
class NoDialogs : public DialogHost {
 public:
  bool Run(DialogRequest<PageBackgroundDialogValues>&) override { return false; }
  bool Run(DialogRequest<LabelDialogValues>&) override { return false; }
  bool Run(DialogRequest<MenuButtonDialogValues>&) override { return false; }
  bool Run(DialogRequest<LinkButtonDialogValues>&) override { return false; }
  bool Run(DialogRequest<SeveralButtonsDialogValues>&) override { return false; }
  bool Run(DialogRequest<FlowInDialogValues>&) override { return false; }
  bool Run(DialogRequest<CommandDialogModel>&) override { return false; }
};

// pages pages whose runs add up to slotCount, every slot text its own.
std::unique_ptr<Project> Store(int pages, int slotCount) {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\");
  // From page 1 on, five pages in a row share the fourth argument while the fifth counts 0 to 4:
  // page 7 gets 1 and 1, page 127 gets 25 and 1.
  for (int i = 0; i < pages; ++i) InsertPage(*p, i, i == 0 ? TitleMenu : TitleSet, (i - 1) / 5, (i - 1) % 5);
  // Tops the store up to slotCount by one menu button per page in turn, so the pages' gains differ
  // by one at most. Only the counts change here; the texts come from the loop below.
  for (int extra = slotCount - SlotsInUse(*p), i = 0; extra > 0; --extra, i = (i + 1) % pages)
    ++p->pages[i].menuButtonCount;
  for (int s = 0; s < slotCount; ++s) {
    char text[64];
    std::snprintf(text, sizeof text, "\x83\x7b\x83\x5e\x83\x93 %d", s);  // ボタン s
    SetFieldText(p->slotText[s], text);
    // The cast keeps the low byte, so slot 256 gets 0 again. Neighbouring slots still differ, and
    // moving the slots by one place changes them all.
    p->slotCommand[s].parameter1 = static_cast<uint8_t>(s);
  }
  return p;
}

struct Timing {
  std::vector<double> us;
  void Add(std::chrono::steady_clock::duration d) {
    us.push_back(std::chrono::duration<double, std::micro>(d).count());
  }
  // Sorts the samples in place and reads them by position, so it needs at least one; of 200 it
  // takes index 100, the upper of the two middle ones. The counter names are fixed: a second
  // Timing reported in the same benchmark would overwrite the first.
  void Report(benchmark::State& state) {
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["worst_us"] = us.back();
  }
};

template <class F>
void Time(Timing& timing, F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  // The clock is read before Add runs, so growth of the vector is not part of the sample.
  timing.Add(std::chrono::steady_clock::now() - start);
}

void BM_LabelDragOnFullStore(benchmark::State& state) {
  auto project = Store(kMaxPages, kSlotCapacity);
  Document document(*project);
  Timing timing;
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      DragStart start{ItemKind::Label, 0, kHandleMove, {}, {}};
      Time(timing, [&] {
        document.Edit("ラベル1移動", [&] {
          // The sign flips with i, -5 at 0 and 5 at 1, so no two samples in a row ask for the same
          // move.
          ApplyDrag(project->pages[64], start, i % 2 ? 5 : -5, 0);
          return true;
        });
      });
    }
  }
  timing.Report(state);
  // Divides by the steps the history holds, not by kSamples, so the average also fits a history
  // that keeps fewer steps.
  state.counters["step_bytes"] = static_cast<double>(document.history().MemoryUsed()) / document.history().StepCount();
}
BENCHMARK(BM_LabelDragOnFullStore)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_MenuButtonDeleteOnFullStore(benchmark::State& state) {
  auto project = Store(kMaxPages, kSlotCapacity);
  Document document(*project);
  YesSink sink;
  NoDialogs dialogs;
  const DriveMap drives;
  Timing remove, undo;
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      // Page 0 is the first page, so deleting its button 0 leaves nearly the whole store behind
      // the gap. The undo at the end of each round fills the store again for the next delete.
      EditContext context{*project, 0, sink, dialogs, drives};
      Time(remove, [&] { document.Edit("メニューボタン1削除", [&] { return DeleteMenuButton(context, 0).keep; }); });
      bytes = document.history().MemoryUsed();
      Time(undo, [&] { document.Undo(); });
    }
  }
  remove.Report(state);
  state.counters["undo_median_us"] = undo.us[undo.us.size() / 2];
  std::sort(undo.us.begin(), undo.us.end());
  state.counters["undo_worst_us"] = undo.us.back();
  state.counters["step_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MenuButtonDeleteOnFullStore)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_UndoPageInsertAtTheFrontOfAFullStore(benchmark::State& state) {
  // One page and 21 slots short of full, because the page inserted below has to fill both limits
  // exactly.
  auto project = Store(kMaxPages - 1, kSlotCapacity - 21);
  Document document(*project);
  YesSink sink;
  // The insert itself is not timed; it only puts the one step into the history that the loop then
  // undoes and redoes.
  document.Edit("新ﾍﾟｰｼﾞ追加", [&] {
    return InsertPageChecked(*project, 0, TitleMenu, 0, 0, SlotLimitWording::Editor, sink) == kInsertDone;
  });
  if (SlotsInUse(*project) != kSlotCapacity || project->pageCount != kMaxPages) state.SkipWithError("store not full");
  Timing undo, redo;
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      Time(undo, [&] { document.Undo(); });
      Time(redo, [&] { document.Redo(); });
    }
  }
  undo.Report(state);
  std::sort(redo.us.begin(), redo.us.end());
  state.counters["redo_median_us"] = redo.us[redo.us.size() / 2];
  // No division is needed: the history holds just the insert.
  state.counters["step_bytes"] = static_cast<double>(document.history().MemoryUsed());
}
BENCHMARK(BM_UndoPageInsertAtTheFrontOfAFullStore)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brambling

BENCHMARK_MAIN();

// The editor window from a mouse release to the repainted canvas, on a page
// with 16 labels, 36 menu buttons and 4 link buttons: a level-2 edit (the
// menu grid moved by button 0: items over the saved background layer) and a
// level-0 edit (a label resized while four labels show 1024 x 768 JPEG
// photos: every picture reloaded, the background rebuilt). The press and
// the rubber-band moves happen outside the timing; a sample is the release
// (the document step) and the synchronous paint. Offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "base/sjis.h"
#include "edit/document.h"
#include "edit/page_geometry.h"
#include "model/page_store.h"
#include "model/project.h"
#include "support/edit_fixtures.h"
#include "support/outside_program.h"
#include "support/temp_folder.h"
#include "ui/editor/editor_canvas.h"
#include "ui/editor/menu_editor_window.h"

namespace brambling {
namespace {

constexpr int kSamples = 100;

QApplication& Application() {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "bench_editor";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  return *application;
}

// One title-menu page: 16 labels in a 4 x 4 block on the right, 36 menu
// buttons in six columns of six, 4 link buttons; every item named. (The
// editor itself stops at 36 buttons of both kinds; the renderer draws what
// the fields say.)
std::unique_ptr<Project> FullPage() {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\");
  InsertPage(*p, 0, TitleMenu, 0, KindRoot);
  MenuPage& page = p->pages[0];
  page.labelCount = kMaxLabels;
  for (int i = 0; i < kMaxLabels; ++i) {
    SetNewPageLabel(page, i);
    page.labelX[i] = 420 + (i % 4) * 72, page.labelY[i] = 10 + (i / 4) * 60;
    page.labelWidth[i] = 68, page.labelHeight[i] = 56, page.labelFontSize[i] = 16;
  }
  page.menuButtonCount = 36;
  page.menuButtons.itemsPerLine = 6;
  page.menuButtons.originX = 10, page.menuButtons.originY = 20;
  page.menuButtons.width = 60, page.menuButtons.height = 40;
  page.menuButtons.gapX = 4, page.menuButtons.gapY = 4;
  page.menuButtons.fontSize = 16;
  page.linkButtonCount = 4;
  for (int s = 0; s < kSlotsPerPageFixed + 36; ++s) {
    char text[32];
    std::snprintf(text, sizeof text, "\x83\x7b\x83\x5e\x83\x93%d", s);  // ボタン s
    SetFieldText(p->slotText[s], text);
  }
  return p;
}

class Quiet : public MessageSink {
 public:
  MessageAnswer Show(const std::string&, MessageIcon, const std::string&, MessageButtons buttons) override {
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
  }
};

struct Setup {
  explicit Setup(std::unique_ptr<Project> p) : project(std::move(p)), host(*HostContext::Create(folder.path())) {
    Application();
    document = std::make_unique<Document>(*project);
    MenuEditorWindowOptions options;
    options.messages = &sink;
    options.dialogs = &dialogs;
    options.jpegModulePath = BRAMBLING_BL_EXT;
    window = std::make_unique<MenuEditorWindow>(nullptr, *document, 0, host, options);
    window->show();
    (void)QTest::qWaitForWindowExposed(window.get());
    window->canvas().repaint();
  }
  QPoint Local(ClientPoint p) const { return {p.x - kCanvasLeft, p.y - kCanvasTop}; }

  // Press and band outside the timing; release and paint timed.
  double Drag(ClientPoint from, int dx, int dy) {
    EditorCanvas& canvas = window->canvas();
    QTest::mousePress(&canvas, Qt::LeftButton, {}, Local(from));
    QTest::mouseMove(&canvas, Local({from.x + dx / 2, from.y + dy / 2}));
    QTest::mouseMove(&canvas, Local({from.x + dx, from.y + dy}));
    QApplication::processEvents();
    const int renders = canvas.renders();
    const auto start = std::chrono::steady_clock::now();
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, Local({from.x + dx, from.y + dy}));
    canvas.repaint();
    const auto end = std::chrono::steady_clock::now();
    if (canvas.renders() != renders + 1) std::fprintf(stderr, "the release did not repaint the page\n");
    return std::chrono::duration<double, std::micro>(end - start).count();
  }

  test::TempFolder folder;
  std::unique_ptr<Project> project;
  HostContext host;
  std::unique_ptr<Document> document;
  Quiet sink;
  test::ScriptedDialogs dialogs;
  std::unique_ptr<MenuEditorWindow> window;
};

void Report(benchmark::State& state, std::vector<double> us, RepaintLevel level, const CanvasPainter& painter) {
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["worst_us"] = us.back();
  state.counters["level"] = static_cast<double>(level);
  state.counters["reloads"] = painter.lastPlan().loadLabelImages ? 1 : 0;
}

void BM_ReleaseToCanvasLevel2GridMove(benchmark::State& state) {
  Setup setup(FullPage());
  std::vector<double> us;
  for (auto _ : state)
    for (int i = 0; i < kSamples; ++i) {
      const ClientBox box = MenuButtonBox(setup.project->pages[0], 0);
      us.push_back(setup.Drag({box.left + 20, box.top + 20}, i % 2 ? -8 : 8, 0));
    }
  Report(state, us, RepaintLevel::Items, setup.window->canvas().painter());
}
BENCHMARK(BM_ReleaseToCanvasLevel2GridMove)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReleaseToCanvasLevel0LabelResizeWithPhotos(benchmark::State& state) {
  auto project = FullPage();
  test::TempFolder photos;
  for (int i = 0; i < 4; ++i) {
    const std::string file = photos.File("photo" + std::to_string(i) + ".jpg");
    if (test::RunCommand("convert -size 1024x768 gradient:'#204080-#F0C060' -seed " + std::to_string(i + 1) +
                         " -attenuate 0.4 +noise Gaussian -quality 90 " + test::ShellQuote(file))
            .exitCode != 0) {
      state.SkipWithError("convert failed");
      return;
    }
    MenuPage& page = project->pages[0];
    page.labelBackColour[i] = static_cast<int32_t>(static_cast<uint32_t>(page.labelBackColour[i]) | 0x80000000u);
    SetFieldText(project->slotPath[i], photos.Dos("photo" + std::to_string(i) + ".jpg"));
  }
  Setup setup(std::move(project));
  if (!setup.window->jpegModule()) {
    state.SkipWithError("JPEG module not loaded");
    return;
  }
  std::vector<double> us;
  for (auto _ : state)
    for (int i = 0; i < kSamples / 4; ++i) {
      const ClientBox box = LabelBox(setup.project->pages[0], 15);
      us.push_back(setup.Drag({box.right - 1, (box.top + box.bottom) / 2}, i % 2 ? -4 : 4, 0));
    }
  Report(state, us, RepaintLevel::Everything, setup.window->canvas().painter());
}
BENCHMARK(BM_ReleaseToCanvasLevel0LabelResizeWithPhotos)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brambling

BENCHMARK_MAIN();

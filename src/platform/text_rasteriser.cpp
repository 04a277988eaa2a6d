#include "platform/text_rasteriser.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "platform/host_paths.h"
#include "platform/module_entry.h"
#include "platform/rasteriser_backend.h"
#include "platform/runtime_folder.h"

namespace brambling {

namespace {

// Face names of the font list (CP932) and the faces that stand for them.
struct FaceMapping {
  const char* cp932;
  const char* family;
};
constexpr FaceMapping kFaceMappings[] = {
    {"\x82\x6c\x82\x72\x20\x96\xbe\x92\xa9", "IPAMincho"},                           // ＭＳ 明朝
    {"\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e", "IPAGothic"},           // ＭＳ ゴシック
    {"\x82\x6c\x82\x72\x20\x82\x6f\x96\xbe\x92\xa9", "IPAPMincho"},                  // ＭＳ Ｐ明朝
    {"\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e", "IPAPGothic"},  // ＭＳ Ｐゴシック
};

RasteriserBackend* linkedBackend = nullptr;

// The module's entry, or why it cannot be had.
struct LoadedRasteriser {
  RasteriserBackend* backend = nullptr;
  std::string why;
};

LoadedRasteriser LoadRasteriserModule() {
  LoadedRasteriser loaded;
  if (void* entry = LoadModuleEntry(kRasteriserModuleFileName, kRasteriserEntryName, loaded.why))
    loaded.backend = reinterpret_cast<RasteriserEntry>(entry)();
  return loaded;
}

class RasteriserModule;
RasteriserModule& Module();

// The module, loaded once: at the first Rasteriser(), or beside the
// caller's own work from StartRasteriser() on.
class RasteriserModule {
 public:
  void Start() {
    std::lock_guard lock(mutex_);
    if (loaded_ || loading_) return;
    loading_ = true;
    // A command that ends early waits for the loading before the libraries'
    // own ends run.
    std::atexit([] { Module().Wait(); });
    std::thread([this] {
      LoadedRasteriser loaded = LoadRasteriserModule();
      std::lock_guard lock(mutex_);
      loaded_ = std::move(loaded);
      loading_ = false;
      done_.notify_all();
    }).detach();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !loading_; });
  }
  const LoadedRasteriser& Get() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return !loading_; });
    if (!loaded_) loaded_ = LoadRasteriserModule();
    return *loaded_;
  }
  // Null while the module is not (yet) there.
  RasteriserBackend* IfLoaded() {
    std::lock_guard lock(mutex_);
    return loaded_ ? loaded_->backend : nullptr;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool loading_ = false;
  std::optional<LoadedRasteriser> loaded_;
};

RasteriserModule& Module() {
  static RasteriserModule* const module = new RasteriserModule;  // used by its thread until the process ends
  return *module;
}

}  // namespace

void RegisterLinkedRasteriser(RasteriserBackend& backend) { linkedBackend = &backend; }

void StartRasteriser() {
  if (linkedBackend != nullptr) return;
  // The environment is set before the loading thread reads any of it.
  PrepareGuiEnvironment();
  Module().Start();
}

RasteriserBackend& Rasteriser() {
  if (linkedBackend) return *linkedBackend;
  const LoadedRasteriser& loaded = Module().Get();
  if (loaded.backend == nullptr) {
    std::fprintf(stderr, "brambling: the text rasteriser cannot be started: %s\n", loaded.why.c_str());
    std::fflush(nullptr);
    ::_exit(1);
  }
  return *loaded.backend;
}

bool EncodePng(const PngPicture& picture, std::string& bytes) { return Rasteriser().EncodePng(picture, bytes); }

void PrepareGuiEnvironment() {
  // Nothing of Qt is there before the rasteriser is: no application either.
  RasteriserBackend* backend = linkedBackend ? linkedBackend : Module().IfLoaded();
  if (backend != nullptr && backend->HasApplication()) return;
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  EnsureRuntimeFolder();
}

void EnsureGuiApplication() {
  RasteriserBackend& backend = Rasteriser();
  if (backend.HasApplication()) return;
  PrepareGuiEnvironment();
  backend.MakeApplication();
}

void PrepareFontDatabase() { Rasteriser().PrepareFontDatabase(); }

std::string FontFamilyFor(std::string_view faceNameCp932) {
  for (const FaceMapping& m : kFaceMappings)
    if (faceNameCp932 == m.cp932) return m.family;
  if (auto utf8 = Cp932ToUtf8(faceNameCp932)) return *utf8;
  return {};
}

struct TextSurface::Impl {
  std::unique_ptr<TextSurfaceBackend> backend;
  uint32_t* pixels = nullptr;
  std::ptrdiff_t wordsPerRow = 0;
  std::map<std::string, std::string> families;         // by face name (CP932)
  std::unordered_map<std::string, std::string> texts;  // as drawn, by CP932 text

  // A text's characters as the rasteriser draws them: the characters CP932
  // cannot map are left out. Kept, as a page draws its lines more than once.
  const std::string& Drawn(std::string_view cp932) {
    static constexpr std::size_t kMaxTexts = 4096;
    auto it = texts.find(std::string(cp932));
    if (it != texts.end()) return it->second;
    if (texts.size() >= kMaxTexts) texts.clear();
    return texts.emplace(std::string(cp932), Cp932ToUtf8Lossy(cp932, "")).first->second;
  }
};

TextSurface::TextSurface() : impl_(std::make_unique<Impl>()) {
  EnsureGuiApplication();
  impl_->backend = Rasteriser().NewSurface();
  impl_->pixels = impl_->backend->Pixels();
  impl_->wordsPerRow = impl_->backend->WordsPerRow();
}

TextSurface::~TextSurface() = default;

void TextSurface::FillRect(const SurfaceRect& rect, uint32_t rgb) {
  int x0 = std::max(rect.x, 0);
  int y0 = std::max(rect.y, 0);
  int x1 = std::min(static_cast<int64_t>(rect.x) + rect.width, int64_t{kWidth});
  int y1 = std::min(static_cast<int64_t>(rect.y) + rect.height, int64_t{kHeight});
  const uint32_t pixel = 0xFF000000u | (rgb & 0xFFFFFF);
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = impl_->pixels + y * impl_->wordsPerRow;
    std::fill(row + x0, row + std::max(x0, x1), pixel);
  }
}

void TextSurface::SetFont(const TextFont& font) {
  auto family = impl_->families.find(font.faceName);
  if (family == impl_->families.end())
    family = impl_->families.emplace(font.faceName, FontFamilyFor(font.faceName)).first;
  impl_->backend->SetFont(family->second, std::max(font.cellHeight, 1), font.italic, font.underline);
}

TextSurface::CellMetrics TextSurface::CurrentCell() const { return impl_->backend->CurrentCell(); }

int TextSurface::LineAdvance(std::string_view cp932) const {
  if (cp932.empty()) return 0;
  return impl_->backend->LineAdvance(impl_->Drawn(cp932));
}

void TextSurface::DrawTextLine(std::string_view cp932, int x, int y, uint32_t rgb, const SurfaceRect& clip) {
  if (cp932.empty() || clip.width <= 0 || clip.height <= 0) return;
  if (!impl_->backend->HasFont()) SetFont(TextFont{});
  impl_->backend->DrawTextLine(impl_->Drawn(cp932), x, y, rgb, clip);
}

void TextSurface::SetLineCache(bool on) { impl_->backend->SetLineCache(on); }

const uint32_t* TextSurface::Row(int y) const { return impl_->pixels + y * impl_->wordsPerRow; }

std::ptrdiff_t TextSurface::WordsPerRow() const { return impl_->wordsPerRow; }

}  // namespace brambling

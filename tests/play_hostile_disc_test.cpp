// `brambling play` on discs that make the player library crash, abort or
// read on without end: each ends with exit status 1 and a clear message
// within a time limit (never a signal, never a hang), since the player
// runs in the preview helper and the program watches it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "support/outside_program.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::TempFolder;

// The bundled example, built: a title menu, two title sets.
class PlayHostileDisc : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::LetStartedProgramsCrash();
    dir_ = new TempFolder;
    const std::string home = test::ShellQuote(dir_->path());
    const std::string exe = test::ShellQuote(BRAMBLING_EXE);
    built_ =
        test::RunCommand(exe + " make-example " + test::ShellQuote(*dir_ / "ex.prj") + " --home " + home).exitCode ==
            0 &&
        test::RunCommand(exe + " build " + test::ShellQuote(*dir_ / "ex.prj") + " --output " +
                         test::ShellQuote(*dir_ / "disc") + " --yes --home " + home)
                .exitCode == 0;
  }
  static void TearDownTestSuite() { delete dir_; }

  // A copy of the disc, changed.
  static std::string Variant(const std::string& name, const std::function<void(const std::string&)>& change) {
    const std::string folder = *dir_ / name;
    std::filesystem::remove_all(folder);
    std::filesystem::copy(*dir_ / "disc", folder, std::filesystem::copy_options::recursive);
    change(folder);
    return folder;
  }
  static void Poke(const std::string& file, std::size_t at, const std::string& bytes) {
    std::string data = test::ReadText(file);
    ASSERT_GE(data.size(), at + bytes.size()) << file;
    data.replace(at, bytes.size(), bytes);
    ASSERT_TRUE(test::WriteFile(file, data));
  }
  static void Truncate(const std::string& file, std::size_t size) { std::filesystem::resize_file(file, size); }

  static TempFolder* dir_;
  static bool built_;
};
TempFolder* PlayHostileDisc::dir_ = nullptr;
bool PlayHostileDisc::built_ = false;

TEST_F(PlayHostileDisc, EveryHostileDiscEndsWithAClearErrorInTime) {
  ASSERT_TRUE(built_);
  auto both = [](const std::string& name, std::function<void(const std::string&)> change) {
    return [name, change](const std::string& folder) {
      change(folder + "/" + name + ".IFO");
      change(folder + "/" + name + ".BUP");
    };
  };
  struct Case {
    const char* name;
    std::function<void(const std::string&)> change;
    std::string err;  // the start of stderr's last line, or of one of several split by '|'
    bool Said(const std::string& line) const {
      for (std::size_t at = 0;;) {
        const std::size_t bar = err.find('|', at);
        if (line.rfind(err.substr(at, bar == std::string::npos ? std::string::npos : bar - at), 0) == 0) return true;
        if (bar == std::string::npos) return false;
        at = bar + 1;
      }
    }
  };
  const std::string ff = "\xFF\xFF";
  const Case cases[] = {
      // Two bytes of the menus' tables (the information file's third
      // sector) set to FF FF: libdvdread crashes on one, libdvdnav gives
      // up on the other.
      {"menu-table-count", both("VIDEO_TS", [&](const std::string& f) { Poke(f, 0x1010, ff); }),
       "brambling play: the preview helper crashed on this disc (signal 11"},
      {"menu-table-offset", both("VIDEO_TS", [&](const std::string& f) { Poke(f, 0x1020, ff); }),
       "brambling play: libdvdnav gave up on this disc (it aborted)"},
      // libdvdread frees a table twice: glibc aborts or the heap is
      // already broken (a crash), as the memory lies.
      {"video-manager-cut-short", both("VIDEO_TS", [&](const std::string& f) { Truncate(f, 0x800); }),
       "brambling play: libdvdnav gave up on this disc (it aborted)|brambling play: the preview helper crashed"},
      {"video-manager-cut-to-its-header", both("VIDEO_TS", [&](const std::string& f) { Truncate(f, 0x400); }),
       "brambling play: "},
      // The PES length of the first NAV pack's PCI flipped: libdvdnav
      // reads the same pack again and again, or past its buffer (a crash)
      // where the memory lies otherwise (the sanitizer build).
      {"nav-pack-length", [&](const std::string& f) { Poke(f + "/VIDEO_TS.VOB", 42, "\xFC"); },
       "brambling play: no picture or still after 200000 blocks|brambling play: the preview helper crashed"},
      {"no-disc",
       [](const std::string& f) {
         std::filesystem::remove_all(f);
         std::filesystem::create_directory(f);
       },
       "brambling play: "},
  };
  for (const Case& c : cases) {
    const std::string folder = Variant(c.name, c.change);
    const auto start = std::chrono::steady_clock::now();
    const test::CommandResult o =
        test::RunCommand("timeout -s KILL 60 " + test::ShellQuote(BRAMBLING_EXE) + " play " + test::ShellQuote(folder) +
                         " --home " + test::ShellQuote(dir_->path()));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(o.exitCode, 1) << c.name << "\n" << o.out << o.err;
    EXPECT_LT(took, std::chrono::seconds(30)) << c.name;
    std::string last = o.err;
    while (!last.empty() && last.back() == '\n') last.pop_back();
    last = last.substr(last.rfind('\n') == std::string::npos ? 0 : last.rfind('\n') + 1);
    EXPECT_TRUE(c.Said(last)) << c.name << ": " << o.err;
    EXPECT_GT(last.size(), std::string("brambling play: ").size()) << c.name;
  }
}

}  // namespace
}  // namespace brambling

// A small player over libdvdnav (a real player's virtual machine) for the
// disc tests: play from First Play until the disc rests in a menu still or
// plays a title, then press buttons and see where the disc goes.
#pragma once

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

#include <dvdnav/dvdnav.h>

namespace brambling::test {

enum class DvdDomain { None, FirstPlay, VideoManagerMenu, TitleSetMenu, Title };

struct DvdButton {
  int x0, y0, x1, y1;
  int up, down, left, right;
  uint8_t command[8];
};

// Where the disc rests after Play/Press.
struct DvdState {
  bool ok = false;  // false: an error, or nothing settled within the block budget
  std::string error;
  DvdDomain domain = DvdDomain::None;
  int vts = 0;    // title set of the last VTS change (0 = video manager)
  int title = 0;  // dvdnav_current_title_info: 0 in a menu
  int part = 0;
  uint32_t navSector = 0;  // NAV pack sector of the current VOBU (pci nv_pck_lbn)
  int buttonCount = 0;
  int highlighted = 0;   // current highlight button (1-based)
  int forcedSelect = 0;  // hli forced-select button
  std::vector<DvdButton> buttons;
  int stillFrames = 0;  // timed stills skipped on the way
  int cellChanges = 0;
  bool stopped = false;  // the disc ended playback (DVDNAV_STOP)
  // Every NAV packet on the way: its domain and sector.
  struct NavPacket {
    DvdDomain domain;
    uint32_t sector;
  };
  std::vector<NavPacket> navPackets;
  // Titles started on the way, in order: a title counts again when its
  // first chapter starts anew (a repeat or the next title).
  std::vector<int> titleStarts;
  std::vector<std::string> log;  // events on the way, for failure messages
};

class DvdPlayer {
 public:
  DvdPlayer() = default;
  ~DvdPlayer();
  DvdPlayer(const DvdPlayer&) = delete;
  DvdPlayer& operator=(const DvdPlayer&) = delete;

  // folder: the VIDEO_TS folder (or its parent).
  bool Open(const std::string& folder, std::string* error);

  // Plays until an endless still in a menu with buttons, or until a title
  // has started playing (its first NAV packet), or until the block budget
  // runs out. With stopInTitle false, titles are played through (their
  // post commands run) and only a menu still stops.
  DvdState Run(bool stopInTitle = true, int blockBudget = 20000);

  // Activates button n (1-based) of the current menu and runs on. A button
  // whose command does not leave the still (a stream selection) rests on
  // the same menu again.
  DvdState Press(int button, bool stopInTitle = true, int blockBudget = 20000);
  // Moves the highlight and returns the new highlighted button.
  int Move(char direction);  // 'u', 'd', 'l', 'r'

  dvdnav_t* nav() { return nav_; }

 private:
  void Capture(DvdState& state);
  DvdState RunFrom(bool inMenu, bool stopInTitle, int blockBudget);
  dvdnav_t* nav_ = nullptr;
  int vts_ = 0;
};

const char* DomainName(DvdDomain domain);

// How playing in a child process ended: resting in a menu, playback
// stopped, the player aborted (libdvdnav asserts on some jumps), crashed
// (another signal), ran past the child's time limit, or the child failed
// otherwise.
enum class Ending { Rests, Stops, Aborts, Fails, Crashes, Hangs };
const char* EndingName(Ending ending);

// The longest a child may play before it is killed (Ending::Hangs).
inline constexpr int kChildMilliseconds = 60000;

// Runs play() in a forked child, since libdvdnav aborts on some discs and
// libdvdread crashes on some corrupt ones, and returns the Result it
// produced (plain data with an `ending`): a child that aborted, crashed or
// ran past the time limit gives a default Result ending in Aborts, Crashes
// or Hangs, any other failure a default Result. The one driver for every
// disc test that plays in a child.
template <typename Result, typename Play>
Result RunInChild(Play play, int milliseconds = kChildMilliseconds) {
  static_assert(std::is_trivially_copyable_v<Result>);
  int fds[2];
  if (::pipe(fds) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return {};
  if (pid == 0) {
    ::close(fds[0]);
    // A crash is the child's end, also where a sanitizer would catch it.
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE}) ::signal(signal, SIG_DFL);
    const Result r = play();
    const ssize_t written = ::write(fds[1], &r, sizeof r);
    ::_exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
  }
  ::close(fds[1]);
  Result r{};
  pollfd watch{fds[0], POLLIN, 0};
  const bool answered = ::poll(&watch, 1, milliseconds) > 0;
  const ssize_t got = answered ? ::read(fds[0], &r, sizeof r) : -1;
  ::close(fds[0]);
  if (!answered) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!answered) {
    r = Result{};
    r.ending = Ending::Hangs;
  } else if (WIFSIGNALED(status)) {
    r = Result{};
    r.ending = WTERMSIG(status) == SIGABRT ? Ending::Aborts : Ending::Crashes;
  } else if (got != static_cast<ssize_t>(sizeof r)) {
    r = Result{};
  }
  return r;
}
// Where a state rests, with the titles started and the events on the way,
// for failure messages.
std::string DescribeState(const DvdState& state);

// Where one press leads, played in a child: from First Play to its first
// menu, the buttons of path (to reach the page), then button. ending is
// Rests or Stops as the player ended, else how the child ended (Fails when
// the disc did not open or the path did not rest).
struct PressLanding {
  Ending ending = Ending::Fails;
  DvdDomain domainBefore = DvdDomain::None, domain = DvdDomain::None;
  int vtsBefore = 0, vts = 0, title = 0, part = 0, buttons = 0;
  uint32_t navSectorBefore = 0, navSector = 0;
  // Rests where the button was pressed: the same menu page.
  bool SamePage() const { return domain == domainBefore && vts == vtsBefore && navSector == navSectorBefore; }
};
PressLanding PressInChild(const std::string& folder, const std::vector<int>& path, int button,
                          int milliseconds = kChildMilliseconds);
std::string DescribeLanding(const PressLanding& landing);

}  // namespace brambling::test

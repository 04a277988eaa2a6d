/*
 * Finds the reachable menu pages with a worklist search over the navigation commands. Walk first
 * indexes the pages by title set and menu kind, then starts at First Play and the title menu's
 * entry and decodes each command into further pages and titles, which join two queues. Page and
 * Title set a flag as they queue, so loops between menus end and nothing is visited twice.
 * Command, Chain and Entry must number chains and menus just as the table writers lay them out, or
 * the flags would not match the disc.
 */
#include "disc/page_reach.h"

#include <algorithm>
#include <array>
#include <deque>

#include "base/text_fields.h"
#include "disc/vts_information.h"
#include "model/page_store.h"

namespace brambling {

namespace {

int PagesInUse(const Project& project) { return std::clamp(project.pageCount, 0, kMaxPages); }

// Turns the stored zero-based index into a title set number from 1 to kDomainCount - 1, so the
// result can index the per-title-set arrays without a further check.
int TitleSetOf(const MenuPage& page) { return ClampInt(page.vtsIndex, 0, kDomainCount - 2) + 1; }

// A menu's entry by the low nibble of a menu code (0x83 root, 0x87 chapter,
// 0x85 audio, 0x84 subtitle, 0x86 angle): its MenuKind, or -1.
int KindOfMenuCode(int code) {
  switch (code & 0x0F) {
    case 0x3: return KindRoot;
    case 0x7: return KindChapter;
    case 0x5: return KindAudio;
    case 0x4: return KindSubtitle;
    case 0x6: return KindAngle;
    default: return -1;
  }
}

enum class Domain { FirstPlay, VideoManager, TitleSetMenu, Title };

struct Context {
  Domain domain;
  int titleSet = 0;  // TitleSetMenu and Title: 1..99
};

class Walk {
 public:
  // Pages are scanned in order and the first match wins: the first title-menu page other than the
  // First Play page becomes the title key's target, and the first page of each kind becomes its
  // title set's entry. -1 marks a missing entry.
  Walk(const Project& project, const DiscTargets& disc, const CrossingChains& crossing)
      : project_(project), disc_(disc), crossing_(crossing), reached_(static_cast<std::size_t>(PagesInUse(project))) {
    for (auto& kinds : entries_) kinds.fill(-1);
    const int count = PagesInUse(project);
    firstPlayPage_ = FirstPlayPageOf(project);
    for (int p = 0; p < count; ++p) {
      const MenuPage& page = project.pages[p];
      if (page.domain == TitleMenu) {
        videoManagerPages_.push_back(p);
        if (p != firstPlayPage_ && titleMenuEntry_ < 0) titleMenuEntry_ = p;
        continue;
      }
      const int titleSet = TitleSetOf(page);
      titleSetPages_[static_cast<std::size_t>(titleSet)].push_back(p);
      if (page.kind >= KindRoot && page.kind <= KindAngle && entries_[titleSet][page.kind] < 0)
        entries_[titleSet][page.kind] = p;
    }
  }

  std::vector<bool> Run() {
    FirstPlay();
    Page(titleMenuEntry_);  // the title key
    // Visiting a title can queue pages and the reverse, so the loop ends only when both queues are
    // empty. The order of visits does not affect the result.
    while (!pages_.empty() || !titles_.empty()) {
      if (!pages_.empty()) {
        const int p = pages_.front();
        pages_.pop_front();
        VisitPage(p);
      } else {
        const int t = titles_.front();
        titles_.pop_front();
        VisitTitle(t);
      }
    }
    return reached_;
  }

 private:
  void FirstPlay() {
    if (firstPlayPage_ >= 0) {
      Page(firstPlayPage_);
      return;
    }
    Command(FirstPlayJump(project_.firstPlaySetting, disc_), {Domain::FirstPlay});
  }

  // Ignores -1, so callers can pass on a missing entry unchecked.
  void Page(int p) {
    if (p < 0 || p >= static_cast<int>(reached_.size()) || reached_[static_cast<std::size_t>(p)]) return;
    reached_[static_cast<std::size_t>(p)] = true;
    pages_.push_back(p);
  }

  void Title(int t) {
    if (t < 1 || t > disc_.titleSetCount || titleSeen_[static_cast<std::size_t>(t)]) return;
    titleSeen_[static_cast<std::size_t>(t)] = true;
    titles_.push_back(t);
  }

  void Entry(int titleSet, int kind) {
    if (titleSet < 1 || titleSet >= kDomainCount || kind < 0) return;
    Page(entries_[static_cast<std::size_t>(titleSet)][static_cast<std::size_t>(kind)]);
  }

  // Chain numbers start at 1 and depend on the domain. In a title set menu, chain 1 is the first
  // page. In the video manager, chain 1 is the next-title chain, the pages start at chain 2 and
  // the crossing chains at crossing_.firstChain. From a title, chain links lead to no page.
  void Chain(int chain, const Context& at) {
    if (at.domain == Domain::TitleSetMenu) {
      const std::vector<int>& pages = titleSetPages_[static_cast<std::size_t>(at.titleSet)];
      if (chain >= 1 && chain <= static_cast<int>(pages.size())) Page(pages[static_cast<std::size_t>(chain - 1)]);
      return;
    }
    if (at.domain != Domain::VideoManager && at.domain != Domain::FirstPlay) return;
    if (chain == 1) {  // the next-title chain: the title after the one played, any of them
      for (int t = 1; t <= disc_.titleSetCount; ++t) Title(t);
      return;
    }
    const int pageChains = static_cast<int>(videoManagerPages_.size());
    if (chain >= 2 && chain < 2 + pageChains) {
      Page(videoManagerPages_[static_cast<std::size_t>(chain - 2)]);
      return;
    }
    const int j = chain - crossing_.firstChain;
    if (j >= 0 && j < static_cast<int>(crossing_.jumps.size()))
      Command(crossing_.jumps[static_cast<std::size_t>(j)], {Domain::VideoManager});
  }

  // Where bytes lead from a place of context at.
  void Command(const NavCommand& bytes, const Context& at) {
    // The top three bits give the command type, and bit 4 tells jumps from links within type 1:
    // 0x30 is a jump, 0x20 a link.
    const int group = bytes[0] >> 5;
    const bool jump = group == 1 && (bytes[0] & 0x10) != 0;
    const int op = bytes[1] & 0x0F;
    const int linked = ((bytes[6] << 8) | bytes[7]) & 0x7FFF;
    if (!jump) {
      // Types 2 and 3 set registers and can carry a link as well, so theirs is followed too.
      // Conditions are not evaluated: a command that might not run still counts as a way to its
      // target.
      if ((group == 1 || group == 2 || group == 3) && op == 0x04) Chain(linked, at);  // LinkPGCN
      return;
    }
    const int code = bytes[5];
    const int ownTitleSet = at.titleSet;
    switch (op) {
      case 0x02: Title(bytes[5] & 0x7F); return;  // JumpTT
      case 0x03:                                  // JumpVTS_TT
      case 0x05: Title(ownTitleSet); return;      // JumpVTS_PTT: each title set has one title
      case 0x06:                                  // JumpSS
      case 0x08:                                  // CallSS
        switch (code >> 6) {
          case 0: FirstPlay(); return;
          case 1:
            if ((code & 0x0F) == 0x02) Page(titleMenuEntry_);
            return;
          // JumpSS names a title set in byte 4, with 0 for the current one. CallSS keeps its
          // resume cell in that byte, so it must take the title set it runs in.
          case 2: Entry(op == 0x06 && bytes[4] != 0 ? bytes[4] : ownTitleSet, KindOfMenuCode(code)); return;
          default: Chain(((bytes[2] << 8) | bytes[3]) & 0x7FFF, {Domain::VideoManager}); return;
        }
      default: return;
    }
  }

  void VisitPage(int p) {
    const MenuPage& page = project_.pages[p];
    const Context at =
        page.domain == TitleMenu ? Context{Domain::VideoManager} : Context{Domain::TitleSetMenu, TitleSetOf(page)};
    if (p == firstPlayPage_) {  // shown for its time, then First Play's own jump
      Command(FirstPlayJump(project_.firstPlaySetting, disc_), at);
      return;
    }
    if (IsBlindPage(project_, p)) {
      Command(CompileButton(project_, p, kMenuSlotBase, disc_, crossing_).bytes, at);
      return;
    }
    for (int i = 0; i < ClampInt(page.menuButtonCount, 0, kMaxMenuButtons); ++i)
      Command(CompileButton(project_, p, kMenuSlotBase + i, disc_, crossing_).bytes, at);
    for (int i = 0; i < ClampInt(page.linkButtonCount, 0, kMaxLinkButtons); ++i)
      Command(CompileButton(project_, p, kLinkSlotBase + i, disc_, crossing_).bytes, at);
  }

  void VisitTitle(int t) {
    const bool last = t == disc_.titleSetCount;
    // The context carries t so that a jump inside the title set resolves to this title.
    Command(TitlePostCommand(project_.playbackPattern, last, t, disc_), {Domain::Title, t});
    Entry(t, KindRoot);  // the menu key
  }

  const Project& project_;
  const DiscTargets& disc_;
  const CrossingChains& crossing_;
  std::vector<bool> reached_;
  std::array<bool, kDomainCount> titleSeen_{};
  std::deque<int> pages_;
  std::deque<int> titles_;
  int firstPlayPage_ = -1;
  int titleMenuEntry_ = -1;
  std::vector<int> videoManagerPages_;
  std::array<std::vector<int>, kDomainCount> titleSetPages_;
  std::array<std::array<int, 5>, kDomainCount> entries_{};
};

}  // namespace

int FirstPlayPageOf(const Project& project) {
  const int count = PagesInUse(project);
  for (int p = 0; p < count; ++p) {
    const MenuPage& page = project.pages[p];
    if (page.domain == TitleMenu && (static_cast<uint32_t>(page.firstPlay) & 0x80000000u) != 0) return p;
  }
  return -1;
}

// page must be a valid index, as the page is read before any check.
bool IsBlindPage(const Project& project, int page) {
  const MenuPage& p = project.pages[page];
  return p.blind == 1 && BlindAllowed(project, page) && p.menuButtonCount >= 1;
}

std::vector<bool> ReachablePages(const Project& project, const DiscTargets& disc, const CrossingChains& crossing) {
  return Walk(project, disc, crossing).Run();
}

}  // namespace brambling

#include "nav/button_command.h"

#include <algorithm>
#include <cstdio>

#include "base/text_fields.h"

namespace brambling {

namespace {

// One parameter list: fixed entries first, then format(i) for i = 1..count.
// No entries at all: the category has no such parameter.
struct ListShape {
  const char* const* fixed;
  int fixedCount;
  const char* format;
  int count;
};

struct CategorySpec {
  const char* text;
  ListShape p1;
  ListShape p2;
};

constexpr const char* kTitleMenuEntry[] = {" ﾀｲﾄﾙﾒﾆｭｰ"};
constexpr const char* kNoChainJumpEntry[] = {"PGC JMPなし"};
constexpr const char* kSubtitleOffEntry[] = {" 字幕:OFF"};
constexpr const char* kPageStepEntries[] = {" 前ﾍﾟｰｼﾞ", " 次ﾍﾟｰｼﾞ", " 指定ﾍﾟｰｼﾞ", " 指定PGC"};

constexpr ListShape kNone{nullptr, 0, nullptr, 0};
constexpr ListShape kTitleSets{nullptr, 0, " VTS:%02u", 99};
constexpr ListShape kTitlesInSet{nullptr, 0, "VTS内ﾀｲﾄﾙ:%02u", 99};
constexpr ListShape kChainJump{kNoChainJumpEntry, 1, "＋PGC:%2u", 128};
// PageOrPgc's second list, by its first parameter.
constexpr ListShape kPages{nullptr, 0, " ﾍﾟｰｼﾞ:%2u", 128};
constexpr ListShape kChains{nullptr, 0, " PGC:%2u", 128};

// The category list, in category order.
constexpr CategorySpec kCategories[kCommandCategoryCount] = {
    /* 0 PlayTitle          */ {"◆ 指定ﾀｲﾄﾙ", {nullptr, 0, " ﾀｲﾄﾙ:%2u", 99}, kNone},
    /* 1 PlayVtsTitle       */ {"◆ 指定VTS内ﾀｲﾄﾙ", {nullptr, 0, "VTS内ﾀｲﾄﾙ:%2u", 99}, kNone},
    /* 2 PlayVtsChapter     */ {"◆ 指定VTS内ﾀｲﾄﾙ＋ﾁｬﾌﾟﾀｰ", kTitlesInSet, {nullptr, 0, " ﾁｬﾌﾟﾀｰ:%02u", 99}},
    /* 3 GoFirstPlay        */ {"◆ First Play", kNone, kNone},
    /* 4 TitleMenuOrVmgmPgc */ {"◇ ﾀｲﾄﾙﾒﾆｭｰ/VMGM PGC", {kTitleMenuEntry, 1, " PGC:%02u", 128}, kNone},
    /* 5 RootMenu           */ {"◇ ﾙｰﾄﾒﾆｭｰ", kTitleSets, kTitlesInSet},
    /* 6 ChapterMenu        */ {"◇ ﾁｬﾌﾟﾀｰﾒﾆｭｰ", kTitleSets, kTitlesInSet},
    /* 7 AudioMenu          */ {"◇ 音声ﾒﾆｭｰ", kTitleSets, kTitlesInSet},
    /* 8 SubtitleMenu       */ {"◇ 字幕ﾒﾆｭｰ", kTitleSets, kTitlesInSet},
    /* 9 AngleMenu          */ {"◇ ｱﾝｸﾞﾙﾒﾆｭｰ", kTitleSets, kTitlesInSet},
    /* 10 PageOrPgc         */ {"◇ 指定ﾍﾟｰｼﾞ/PGC", {kPageStepEntries, 4, nullptr, 0}, kNone},
    /* 11 SelectAudio       */ {"♪ 音声選択", {nullptr, 0, " 音声:%2u", 8}, kChainJump},
    /* 12 SelectSubtitle    */ {"♪ 字幕選択", {kSubtitleOffEntry, 1, " 字幕:%2u", 32}, kChainJump},
    /* 13 SelectAngle       */ {"♪ ｱﾝｸﾞﾙ選択", {nullptr, 0, " ｱﾝｸﾞﾙ:%2u", 9}, kChainJump},
    /* 14 ButtonDisabled    */ {"☆ ﾎﾞﾀﾝ無効", kNone, kNone},
    /* 15 EndPlayback       */ {"☆ 再生終了", kNone, kNone},
    /* 16 HexCommand        */ {"☆ ｺﾏﾝﾄﾞを16進数で指定", kNone, kNone},
};

ParameterList MakeList(const ListShape& shape) {
  ParameterList list;
  for (int i = 0; i < shape.fixedCount; ++i) list.entries.emplace_back(shape.fixed[i]);
  for (int i = 1; shape.format && i <= shape.count; ++i) {
    char entry[64];
    std::snprintf(entry, sizeof entry, shape.format, static_cast<unsigned>(i));
    list.entries.emplace_back(entry);
  }
  list.enabled = !list.entries.empty();
  if (!list.enabled) list.entries.emplace_back(kNoParameterText);
  return list;
}

uint8_t Byte(int v) { return static_cast<uint8_t>(v); }

// Bit 31 of a page's firstPlay word: the First Play page.
constexpr uint32_t kFirstPlayPageBit = 0x80000000u;

bool SameMenu(const MenuPage& a, const MenuPage& b) {
  if (a.domain != b.domain) return false;
  if (a.domain == TitleMenu) return true;
  return a.vtsIndex == b.vtsIndex && a.kind == b.kind;
}

int PagesInUse(const Project& project) { return project.pageCount < 0 ? 0 : std::min(project.pageCount, kMaxPages); }

// The title menu's entry chain is its first page that is not the First
// Play page (the first title-menu page marked First Play).
bool TitleMenuEntryExists(const Project& project) {
  const int count = PagesInUse(project);
  bool firstPlaySeen = false;
  for (int q = 0; q < count; ++q) {
    const MenuPage& page = project.pages[q];
    if (page.domain != TitleMenu) continue;
    if (!firstPlaySeen && (static_cast<uint32_t>(page.firstPlay) & kFirstPlayPageBit) != 0) {
      firstPlaySeen = true;
      continue;
    }
    return true;
  }
  return false;
}

// As the VOB builders number title sets: an index outside 0..98 is title set 99.
int TitleSetOf(const MenuPage& page) { return ClampInt(page.vtsIndex, 0, kDomainCount - 2) + 1; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

}  // namespace

const char* CommandCategoryText(int category) {
  if (category < 0 || category >= kCommandCategoryCount) return "";
  return kCategories[category].text;
}

ParameterList FirstParameterList(int category) {
  if (category < 0 || category >= kCommandCategoryCount) return MakeList(kNone);
  return MakeList(kCategories[category].p1);
}

ParameterList SecondParameterList(int category, int parameter1) {
  if (category < 0 || category >= kCommandCategoryCount) return MakeList(kNone);
  if (category == PageOrPgc) {
    if (parameter1 == ChosenPage) return MakeList(kPages);
    if (parameter1 == ChosenPgc) return MakeList(kChains);
    return MakeList(kNone);
  }
  return MakeList(kCategories[category].p2);
}

// Counted from the page's own run rather than by FindMenu: FindMenu gives the
// first page anywhere with the menu's identity, which is the run's first page
// only while the pages stand in store order (a project file does not promise
// that), and it gives neither the run's length nor the chain number G.
PagePosition PagePositionOf(const Project& project, int page) {
  PagePosition position;
  const int count = PagesInUse(project);
  if (page < 0 || page >= count) return position;
  const MenuPage& own = project.pages[page];
  int before = 0;  // pages of the same domain (and title set) in front
  for (int q = 0; q < page; ++q) {
    const MenuPage& other = project.pages[q];
    if (other.domain == own.domain && (own.domain == TitleMenu || other.vtsIndex == own.vtsIndex)) ++before;
  }
  position.ownChain = own.domain == TitleMenu ? 2 + before : 1 + before;
  int first = page;
  while (first > 0 && SameMenu(project.pages[first - 1], own)) --first;
  int last = page;
  while (last + 1 < count && SameMenu(project.pages[last + 1], own)) ++last;
  position.indexInMenu = page - first;
  position.menuPageCount = last - first + 1;
  if (own.domain == TitleMenu) {
    position.domain = CommandDomain::VideoManager;
  } else {
    position.domain = CommandDomain::TitleSetMenu;
    position.titleSet = TitleSetOf(own);
  }
  return position;
}

DiscTargets DiscTargetsOf(const Project& project) {
  DiscTargets disc;
  const int count = PagesInUse(project);
  for (int p = 0; p < count; ++p) {
    const MenuPage& page = project.pages[p];
    if (page.domain == TitleMenu) {
      ++disc.videoManagerChains;
      continue;
    }
    const int titleSet = TitleSetOf(page);
    disc.titleSetCount = std::max(disc.titleSetCount, titleSet);
    ++disc.menuChains[titleSet];
    // A page of another kind value has a chain but is no menu's entry.
    if (page.kind >= KindRoot && page.kind <= KindAngle) disc.menuKinds[titleSet] |= Byte(1 << page.kind);
  }
  disc.titleMenu = TitleMenuEntryExists(project);
  // The main feature starts a cell every chapterInterval half-seconds.
  const int length = std::max(project.mainFeatureLength, 0);
  const int interval = project.chapterInterval > 0 ? project.chapterInterval : 1;
  const int cells = length / interval + (length % interval != 0 ? 1 : 0);
  disc.chapterLimit = std::min(cells, kMaxTitleChapters);
  return disc;
}

namespace {

bool InRange(int value, int last) { return value >= 1 && value <= last; }

// The program chain number of a link: 15 bits of bytes 6 and 7.
int LinkedChain(const NavCommand& bytes) { return ((bytes[6] << 8) | bytes[7]) & 0x7FFF; }

}  // namespace

bool DiscHasTarget(const NavCommand& bytes, const PagePosition& position, const DiscTargets& disc) {
  int chainsHere = -1;  // unknown domain: links are taken as they are
  if (position.domain == CommandDomain::VideoManager) chainsHere = disc.videoManagerChains;
  if (position.domain == CommandDomain::TitleSetMenu)
    chainsHere = disc.menuChains[static_cast<std::size_t>(ClampInt(position.titleSet, 0, kDomainCount - 1))];
  const bool linksToChain = (bytes[0] == 0x20 && bytes[1] == 0x04) || (bytes[0] == 0x51 && bytes[1] == 0x04);
  if (linksToChain) return chainsHere < 0 || InRange(LinkedChain(bytes), chainsHere);
  if (bytes[0] != 0x30) return true;
  switch (bytes[1]) {
    case 0x02: return InRange(bytes[5], disc.titleSetCount);      // title of the disc
    case 0x03: return InRange(bytes[5], disc.titlesPerTitleSet);  // title of the current title set
    case 0x05:                                                    // chapter of a title of the current title set
      return InRange(bytes[5], disc.titlesPerTitleSet) && InRange((bytes[2] << 8) | bytes[3], disc.chapterLimit);
    case 0x06: break;
    default: return true;
  }
  // 30 06: First Play, the title menu, a video manager menu chain, or a
  // title set's menu.
  switch (bytes[5] & 0xC0) {
    case 0x00: return true;
    case 0x40: return (bytes[5] & 0x0F) != 0x02 || disc.titleMenu;
    case 0xC0: return InRange(((bytes[2] << 8) | bytes[3]) & 0x7FFF, disc.videoManagerChains);
    default: break;
  }
  const int titleSet = bytes[4];
  if (!InRange(titleSet, disc.titleSetCount)) return false;
  for (int kind = KindRoot; kind <= KindAngle; ++kind) {
    if (VtsMenuEntryOfKind(kind) == bytes[5]) return (disc.menuKinds[static_cast<std::size_t>(titleSet)] >> kind) & 1;
  }
  return true;
}

int ButtonNumberOfSlot(int menuButtonCount, int position) {
  if (position >= kMenuSlotBase) return position - (kMenuSlotBase - 1);
  if (position >= kLinkSlotBase) return menuButtonCount + position - (kLinkSlotBase - 1);
  return 1;
}

namespace {

// The page's own chain: the button keeps its page.
NavCommand Stay(const PagePosition& position) { return LinkPgcn(Byte(position.ownChain)); }

// The category's bytes are the user's own (HexCommand, PageOrPgc with
// parameter 1 above 3, category values above 16).
bool KeepsUsersBytes(const SlotCommand& command) {
  return command.category >= HexCommand || (command.category == PageOrPgc && command.parameter1 > ChosenPgc);
}

}  // namespace

NavCommand EncodeCommand(const SlotCommand& command, const PagePosition& position, int buttonNumber) {
  NavCommand out;
  std::copy(std::begin(command.command), std::end(command.command), out.begin());
  const int p1 = command.parameter1;
  const int p2 = command.parameter2;
  const int G = position.ownChain;
  const int k = position.indexInMenu;
  const int P = position.menuPageCount;
  // Stream selections: keep this button highlighted without restarting the
  // cell (a restart would light the page's forced-select button again), or
  // go on to program chain p2.
  const SetLink link = p2 == 0 ? LinkNoLinkButton(buttonNumber) : LinkPgcnAfter(Byte(p2));
  const bool inVideoManager = position.domain == CommandDomain::VideoManager;
  const bool inTitleSetMenu = position.domain == CommandDomain::TitleSetMenu;
  switch (command.category) {
    case PlayTitle:
      // Title t of the disc is title 1 of title set t; a title-set menu
      // reaches its own title by its number within the title set, any
      // other through the video manager.
      if (inTitleSetMenu && Byte(p1 + 1) == position.titleSet) return JumpVtsTT(1);
      return JumpTT(Byte(p1 + 1));
    case PlayVtsTitle:
      if (inVideoManager) return Stay(position);  // the title menu has no current title set
      return JumpVtsTT(Byte(p1 + 1));
    case PlayVtsChapter:
      if (inVideoManager) return Stay(position);
      return JumpVtsPtt(Byte(p1 + 1), Byte(p2 + 1));
    case GoFirstPlay: return JumpSSFirstPlay();
    case TitleMenuOrVmgmPgc:
      if (p1 == 0) return JumpSSVmgmMenu(kTitleMenuId);
      return JumpSSVmgmPgcn(Byte(p1));
    case RootMenu:
    case ChapterMenu:
    case AudioMenu:
    case SubtitleMenu:
    case AngleMenu: return JumpSSVtsm(Byte(p1 + 1), Byte(p2 + 1), kVtsMenuIdOfKind[command.category - RootMenu]);
    case PageOrPgc: {
      int target;
      switch (p1) {
        case PreviousPage: target = k == 0 ? G : G - 1; break;
        case NextPage: target = k == P - 1 ? G : G + 1; break;
        case ChosenPage: target = G + std::min(p2, P - 1) - k; break;
        case ChosenPgc: target = p2 + 1; break;
        default: return out;
      }
      return LinkPgcn(Byte(target));
    }
    case SelectAudio: return SetStn(Byte(0x80 + p1), 0, 0, link);
    case SelectSubtitle: return SetStn(0, p1 == 0 ? uint8_t{0x80} : Byte(0xBF + p1), 0, link);
    case SelectAngle: return SetStn(0, 0, Byte(0x81 + p1), link);
    case ButtonDisabled: return LinkPgcn(Byte(G));
    case EndPlayback: return Exit();
    default:  // HexCommand and values above 16: the user's bytes
      return out;
  }
}

bool CrossesTitleSets(const NavCommand& bytes, const PagePosition& position) {
  if (position.domain != CommandDomain::TitleSetMenu || bytes[0] != 0x30) return false;
  if (bytes[1] == 0x02) return true;  // JumpTT
  // JumpSS VTSM with a title set other than the page's own.
  return bytes[1] == 0x06 && (bytes[5] & 0xC0) == 0x80 && bytes[4] != 0 && bytes[4] != position.titleSet;
}

bool DomainAllows(const NavCommand& bytes, const PagePosition& position) {
  if (position.domain == CommandDomain::Unknown) return true;
  const int group = bytes[0] >> 5;
  // Links of the link group (20 05) and of the set groups (byte 1 low
  // nibble 5) to a chapter of the current title: only in a title.
  const bool linkPart = group == 1 ? (bytes[0] & 0x10) == 0 : group == 2 || group == 3;
  if (linkPart && (bytes[1] & 0x0F) == 0x05) return false;
  if (group != 1 || (bytes[0] & 0x10) == 0) return true;  // not a jump
  switch (bytes[1] & 0x0F) {
    case 0x02: return position.domain == CommandDomain::VideoManager;  // JumpTT
    case 0x03:                                                         // JumpVTS_TT
    case 0x05: return position.domain == CommandDomain::TitleSetMenu;  // JumpVTS_PTT
    case 0x06:  // JumpSS: a title-set menu by number only from the video
                // manager, "the current title set" only from a title-set menu
      if ((bytes[5] & 0xC0) != 0x80) return true;
      if (bytes[4] == 0) return position.domain == CommandDomain::TitleSetMenu;
      return !CrossesTitleSets(bytes, position);
    case 0x08: return false;  // CallSS: only from a title
    default: return true;
  }
}

int CrossingChains::ChainOf(const NavCommand& jump) const {
  for (std::size_t i = 0; i < jumps.size(); ++i)
    if (jumps[i] == jump) return firstChain + static_cast<int>(i);
  return 0;
}

NavCommand JumpToVideoManagerChain(int chain) { return JumpSSVmgmPgcn(static_cast<uint16_t>(chain)); }

namespace {

// The video manager's view of a jump: the title menu's domain.
PagePosition VideoManagerPosition() {
  PagePosition position;
  position.domain = CommandDomain::VideoManager;
  return position;
}

// Menu and link buttons the page has: the positions that reach a NAV pack.
bool IsButtonPosition(const MenuPage& page, int position) {
  const int menuButtons = ClampInt(page.menuButtonCount, 0, kMaxMenuButtons);
  const int linkButtons = ClampInt(page.linkButtonCount, 0, kMaxLinkButtons);
  if (position >= kMenuSlotBase) return position - kMenuSlotBase < menuButtons;
  return position >= kLinkSlotBase && position - kLinkSlotBase < linkButtons;
}

// A stream selection that keeps the pressed button highlighted: SetSTN
// with LinkNoLink and the button number.
NavCommand SelectionOnly(const NavCommand& bytes, int buttonNumber) {
  NavCommand out = bytes;
  out[1] = 0x01;
  out[6] = Byte(buttonNumber * 4);
  out[7] = 0x00;
  return out;
}

CompiledButton Compile(const SlotCommand& command, const PagePosition& position, int buttonNumber, bool button,
                       const DiscTargets& disc, const CrossingChains* crossing) {
  CompiledButton result;
  result.wanted = EncodeCommand(command, position, buttonNumber);
  result.bytes = result.wanted;
  if (KeepsUsersBytes(command)) {
    result.outcome = ButtonOutcome::UsersBytes;
    return result;
  }
  const bool videoManager = position.domain == CommandDomain::VideoManager;
  if (videoManager && (command.category == PlayVtsTitle || command.category == PlayVtsChapter)) {
    result.outcome = ButtonOutcome::NoTitleSetHere;
    return result;
  }
  if (CrossesTitleSets(result.wanted, position)) {
    const int chain = button && crossing && DiscHasTarget(result.wanted, VideoManagerPosition(), disc)
                          ? crossing->ChainOf(result.wanted)
                          : 0;
    if (chain == 0) {
      result.bytes = Stay(position);
      result.outcome = ButtonOutcome::KeepsPage;
    } else {
      result.bytes = JumpToVideoManagerChain(chain);
      result.outcome = ButtonOutcome::ThroughVideoManager;
    }
    return result;
  }
  if (!DiscHasTarget(result.wanted, position, disc)) {
    const bool selection = command.category >= SelectAudio && command.category <= SelectAngle;
    result.bytes = selection ? SelectionOnly(result.wanted, buttonNumber) : Stay(position);
    result.outcome = selection ? ButtonOutcome::SelectionOnly : ButtonOutcome::KeepsPage;
    return result;
  }
  if (command.category == PageOrPgc && command.parameter1 == ChosenPage &&
      command.parameter2 > position.menuPageCount - 1)
    result.outcome = ButtonOutcome::LastPageInstead;
  return result;
}

}  // namespace

CrossingChains CrossingChainsOf(const Project& project, const DiscTargets& disc) {
  CrossingChains crossing;
  crossing.firstChain = disc.videoManagerChains + 1;
  const int count = PagesInUse(project);
  int first = 0;
  for (int p = 0; p < count; ++p) {
    const MenuPage& page = project.pages[p];
    const int runLength = SlotCountOf(project, p);
    if (page.domain != TitleMenu) {
      const PagePosition position = PagePositionOf(project, p);
      for (int m = 0; m < runLength; ++m) {
        const int slot = first + m;
        if (slot < 0 || !IsButtonPosition(page, m)) continue;
        if (slot >= kSlotCapacity) break;
        const SlotCommand& command = project.slotCommand[slot];
        if (KeepsUsersBytes(command)) continue;
        const NavCommand jump = EncodeCommand(command, position, ButtonNumberOfSlot(page.menuButtonCount, m));
        if (!CrossesTitleSets(jump, position) || !DiscHasTarget(jump, VideoManagerPosition(), disc)) continue;
        if (crossing.ChainOf(jump) == 0) crossing.jumps.push_back(jump);
      }
    }
    first += runLength;
  }
  return crossing;
}

CompiledButton CompileButton(const Project& project, int page, int position, const DiscTargets& disc,
                             const CrossingChains& crossing) {
  if (page < 0 || page >= PagesInUse(project)) return {};
  const int slot = FirstSlotOf(project, page) + position;
  if (position < 0 || slot < 0 || slot >= kSlotCapacity) return {};
  const MenuPage& p = project.pages[page];
  return Compile(project.slotCommand[slot], PagePositionOf(project, page),
                 ButtonNumberOfSlot(p.menuButtonCount, position), IsButtonPosition(p, position), disc, &crossing);
}

NavCommand EncodeCommand(const Project& project, int page, int position) {
  const DiscTargets disc = DiscTargetsOf(project);
  return CompileButton(project, page, position, disc, CrossingChainsOf(project, disc)).bytes;
}

void CompileButtonCommands(Project& project) { CompileButtonCommands(project, DiscTargetsOf(project)); }

void CompileButtonCommands(Project& project, const DiscTargets& disc) {
  const CrossingChains crossing = CrossingChainsOf(project, disc);
  const int count = PagesInUse(project);
  int first = 0;
  for (int p = 0; p < count; ++p) {
    const MenuPage& page = project.pages[p];
    const PagePosition position = PagePositionOf(project, p);
    const int runLength = SlotCountOf(project, p);
    for (int m = 0; m < runLength; ++m) {
      const int slot = first + m;
      if (slot < 0) continue;
      if (slot >= kSlotCapacity) break;
      SlotCommand& command = project.slotCommand[slot];
      const NavCommand bytes = Compile(command, position, ButtonNumberOfSlot(page.menuButtonCount, m),
                                       IsButtonPosition(page, m), disc, &crossing)
                                   .bytes;
      std::copy(bytes.begin(), bytes.end(), command.command);
    }
    first += runLength;
  }
}

int RowButtonNumber(CommandDialogKind kind, int rowIndex, int menuButtonCount) {
  return kind == CommandDialogKind::MenuButtons ? rowIndex + 1 : menuButtonCount + rowIndex + 1;
}

std::string CommandDisplayText(int category, int parameter1, int parameter2, const NavCommand& stored,
                               int buttonNumber) {
  if ((category == PageOrPgc && parameter1 >= PreviousPage && parameter1 <= ChosenPage) || category == ButtonDisabled) {
    return "20 04 00 00 00 00 ?? ??";
  }
  SlotCommand command{};
  std::copy(stored.begin(), stored.end(), command.command);
  command.category = Byte(category);
  command.parameter1 = Byte(parameter1);
  command.parameter2 = Byte(parameter2);
  const NavCommand bytes = EncodeCommand(command, PagePosition{}, buttonNumber);
  char text[8 * 3];
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X %02X %02X", bytes[0], bytes[1], bytes[2], bytes[3],
                bytes[4], bytes[5], bytes[6], bytes[7]);
  return text;
}

std::optional<NavCommand> ParseCommandText(std::string_view text) {
  std::string digits;
  for (char c : text) {
    if (c != ' ') digits.push_back(c);
  }
  if (digits.size() != 16) return std::nullopt;
  NavCommand bytes{};
  for (int i = 0; i < 8; ++i) {
    const char hi = digits[2 * i];
    const char lo = digits[2 * i + 1];
    if (hi == '?' || lo == '?') {
      bytes[i] = 0;
    } else if (!IsHexDigit(hi)) {
      // A pair that does not begin with a digit has no value: refuse the
      // code rather than store a byte nobody typed.
      return std::nullopt;
    } else if (!IsHexDigit(lo)) {
      bytes[i] = Byte(HexValue(hi));  // reading stops after the first digit
    } else {
      bytes[i] = Byte(HexValue(hi) * 16 + HexValue(lo));
    }
  }
  return bytes;
}

std::string CommandCodeErrorText(int buttonNumber) {
  char text[128];
  std::snprintf(text, sizeof text, kCommandCodeErrorPattern, buttonNumber);
  return text;
}

NavCommand FirstPlayJump(int32_t firstPlaySetting) {
  const uint32_t setting = static_cast<uint32_t>(firstPlaySetting);
  const uint8_t title = Byte(setting >> 24);
  const uint8_t titleSet = Byte(((setting >> 8) & 0xFF) + 1);
  const int menu = static_cast<int>(setting & 0xFF);  // FirstPlayMenu
  if (title != 0) return JumpTT(title);
  // The title menu, and also for a menu code the setting cannot name.
  if (menu < 1 || menu > 5) return JumpSSVmgmMenu(kTitleMenuId);
  return JumpSSVtsm(titleSet, 1, kVtsMenuIdOfKind[menu - 1]);
}

NavCommand FirstPlayJump(int32_t firstPlaySetting, const DiscTargets& disc) {
  const NavCommand jump = FirstPlayJump(firstPlaySetting);
  const NavCommand playTitle1 = JumpTT(1);
  if (DiscHasTarget(jump, PagePosition{}, disc)) return jump;
  if (jump[1] == 0x02) return playTitle1;
  if (disc.titleMenu) return JumpSSVmgmMenu(kTitleMenuId);
  const int titleSets = ClampInt(disc.titleSetCount, 0, kDomainCount - 1);
  for (int kind = KindRoot; kind <= KindAngle; ++kind) {
    for (int titleSet = 1; titleSet <= titleSets; ++titleSet) {
      if ((disc.menuKinds[static_cast<std::size_t>(titleSet)] >> kind) & 1)
        return JumpSSVtsm(Byte(titleSet), 1, kVtsMenuIdOfKind[kind]);
    }
  }
  return playTitle1;
}

}  // namespace brambling

// Button command model: the 17 command categories a menu or link button can
// carry, their parameter lists, the 8-byte DVD-Video navigation command each
// combination becomes, its display in the command dialogs and the reading of
// a typed hexadecimal code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/project.h"
#include "nav/nav_messages.h"
#include "nav/vm_commands.h"

namespace brambling {

enum CommandCategory : uint8_t {
  PlayTitle = 0,
  PlayVtsTitle = 1,
  PlayVtsChapter = 2,
  GoFirstPlay = 3,
  TitleMenuOrVmgmPgc = 4,
  RootMenu = 5,
  ChapterMenu = 6,
  AudioMenu = 7,
  SubtitleMenu = 8,
  AngleMenu = 9,
  PageOrPgc = 10,
  SelectAudio = 11,
  SelectSubtitle = 12,
  SelectAngle = 13,
  ButtonDisabled = 14,
  EndPlayback = 15,
  HexCommand = 16,
};
inline constexpr int kCommandCategoryCount = 17;

// Parameter 1 of PageOrPgc.
enum PageStep : uint8_t { PreviousPage = 0, NextPage = 1, ChosenPage = 2, ChosenPgc = 3 };

// kNoParameterText: the text of a list that offers nothing (shown disabled).

// Category list text (UTF-8), e.g. "◆ 指定ﾀｲﾄﾙ"; "" for values above 16.
const char* CommandCategoryText(int category);

// The entries offered for a parameter, in list order (UTF-8). A category
// without the parameter gives the single entry "－" and enabled = false.
struct ParameterList {
  std::vector<std::string> entries;
  bool enabled = false;
};
ParameterList FirstParameterList(int category);
// For PageOrPgc the second list depends on parameter 1.
ParameterList SecondParameterList(int category, int parameter1);

// Where a page's commands run. A player takes some jumps only from certain
// domains: a title of the disc (30 02) only from the video manager, a title
// of "the current title set" (30 03, 30 05) only from a title-set menu, and
// a title-set menu (30 06 .. 8x) from a title-set menu only within its own
// title set. Unknown: the bytes exactly as the categories give them.
enum class CommandDomain : uint8_t { Unknown, VideoManager, TitleSetMenu };

// Where a page stands among the program chains of its domain.
struct PagePosition {
  int ownChain = 0;       // G
  int indexInMenu = 0;    // k, 0-based
  int menuPageCount = 0;  // P
  CommandDomain domain = CommandDomain::Unknown;
  int titleSet = 0;  // title-set menus: the page's title set number (1..99)
};
// G, k and P of a page, its domain and title set. A menu is a run of
// consecutive pages with equal domain and, on title-set pages, equal
// vtsIndex and kind.
PagePosition PagePositionOf(const Project& project, int page);

// What a build writes that a button can name, for a project whose pages
// stand in the page store's order: one title per title set built (title t
// of the disc is the one title of title set t), the program chains of the
// video manager menu domain (chain 1 the next-title chain, then one per
// title-menu page) and of each title set's menu domain (one per page), the
// menus that have an entry chain, and at most how many chapters each title
// has (one per cell; a picture list that ends early makes fewer).
struct DiscTargets {
  int titleSetCount = 1;  // the highest title set with menu pages, or 1; also the disc's titles
  int titlesPerTitleSet = 1;
  int videoManagerChains = 1;                     // the next-title chain and the title-menu pages
  bool titleMenu = false;                         // a title-menu page that is not the First Play page
  int chapterLimit = 0;                           // 0..99
  std::array<int, kDomainCount> menuChains{};     // by DomainIndex 1..99: the title set's menu pages
  std::array<uint8_t, kDomainCount> menuKinds{};  // by DomainIndex 1..99: bit 1 << MenuKind per menu with pages
};
// DVD-Video allows a title at most 99 chapters.
inline constexpr int kMaxTitleChapters = 99;
DiscTargets DiscTargetsOf(const Project& project);

// Whether the disc has the title, chapter, menu or program chain that bytes
// of the forms EncodeCommand writes (30 02, 30 03, 30 05, 30 06, 20 04,
// 51 04) jump or link to from a page at position; other bytes, and links of
// a page of unknown domain, are taken as they are. A player's virtual
// machine stops, or aborts, on a jump to what the disc does not have.
bool DiscHasTarget(const NavCommand& bytes, const PagePosition& position, const DiscTargets& disc);

// Button number of the slot at position m of a page's run: menu buttons
// 1..N, link buttons N+1.., a label position counts as button 1.
int ButtonNumberOfSlot(int menuButtonCount, int position);

// The 8 bytes a build stores for command, given the page position and the
// slot's own button number. Categories whose bytes are the user's (16,
// PageOrPgc with parameter 1 above 3, values above 16) return command's
// current bytes. A jump the page's domain does not allow goes where the
// page's domain can go instead: on a title-set menu, the title set's own
// title or menu by its own command; a title or menu of another title set as
// the video manager jumps to it (JumpTT, JumpSS VTSM), which the build
// makes through a crossing chain (CrossesTitleSets); on the title menu a
// title of "the current title set" keeps the page. A stream selection
// without a chain ("PGC JMPなし") sets the stream and keeps the pressed
// button highlighted (SetSTN with LinkNoLink and the button number).
NavCommand EncodeCommand(const SlotCommand& command, const PagePosition& position, int buttonNumber);

// Whether bytes from a page at position is a jump into another title set
// that the page's domain cannot make itself but the video manager can: on
// a title-set menu JumpTT (30 02) and JumpSS VTSM (30 06 .. 8x) naming
// another title set. A player takes both only in the video manager's
// domains (libdvdnav asserts otherwise).
bool CrossesTitleSets(const NavCommand& bytes, const PagePosition& position);

// Whether the page's domain may run bytes at all: jumps and links a player
// takes only elsewhere are refused (JumpTT, CallSS and a JumpSS VTSM into
// another title set from a title-set menu; JumpVTS_TT, JumpVTS_PTT, CallSS
// and LinkPTTN from the title menu; LinkPTTN and CallSS from any menu).
// Pages of unknown domain allow everything.
bool DomainAllows(const NavCommand& bytes, const PagePosition& position);

// The crossing chains: program chains of the video manager menu domain
// that carry title-set menu buttons into another title set. Such a button
// jumps to its chain (JumpSS VMGM PGC, 30 06 00 n 00 C0), whose one
// pre-command makes the jump from the video manager. One chain per
// distinct jump, in the order of first use (pages in order, then slot
// positions), numbered after the next-title chain and the title-menu
// pages' chains; only jumps to what the disc has get one. The chain number
// is all the button passes: no general register is set, so none can clash
// with the menu pre-commands' GPRM0 or the next-title chain's GPRM0/GPRM1.
struct CrossingChains {
  int firstChain = 2;             // the number of the first one
  std::vector<NavCommand> jumps;  // the pre-command of each chain
  // The chain number of jump, 0 when it has none.
  int ChainOf(const NavCommand& jump) const;
};
CrossingChains CrossingChainsOf(const Project& project, const DiscTargets& disc);

// The command of a video manager menu chain that leaves for jump: JumpSS
// VMGM PGC n.
NavCommand JumpToVideoManagerChain(int chain);

// What the build makes of one slot's command, and why.
enum class ButtonOutcome {
  AsCommanded,          // the bytes do what the category says
  ThroughVideoManager,  // through a crossing chain, to where the category says
  KeepsPage,            // the disc lacks the target: the button keeps its page
  SelectionOnly,        // a stream selection whose chain the disc lacks: the
                        // stream is set, the pressed button stays highlighted
  NoTitleSetHere,       // "the current title set" on the title menu: the page is kept
  LastPageInstead,      // " 指定ﾍﾟｰｼﾞ" past the menu's pages: its last page
  UsersBytes,           // typed or kept as the user stored them
};
struct CompiledButton {
  NavCommand bytes{};
  // The category's bytes for the page's domain (EncodeCommand); for
  // ThroughVideoManager the jump the crossing chain makes.
  NavCommand wanted{};
  ButtonOutcome outcome = ButtonOutcome::AsCommanded;
};
// The slot at run position m of page, as CompileButtonCommands compiles
// it. Crossing jumps get their chain only on button positions (menu and
// link buttons the page has); elsewhere they keep the page.
CompiledButton CompileButton(const Project& project, int page, int position, const DiscTargets& disc,
                             const CrossingChains& crossing);

// What the build stores for the slot at run position m of page: the bytes
// above, or the page's own chain (the ButtonDisabled bytes) when they name
// something the disc will not have (DiscHasTarget), or for a stream
// selection the selection without its link; the user's own bytes stay as
// typed.
NavCommand EncodeCommand(const Project& project, int page, int position);

// Rewrites bytes 0..7 of every SlotCommand of every page run in use with
// what EncodeCommand (project, page, position) gives.
void CompileButtonCommands(Project& project);
// The same against the targets of another disc made of the project (the
// finished disc: its titles and chapters are the films').
void CompileButtonCommands(Project& project, const DiscTargets& disc);

// Which command dialog a row belongs to, for the row's button number.
enum class CommandDialogKind { MenuButtons, LinkButtons };
int RowButtonNumber(CommandDialogKind kind, int rowIndex, int menuButtonCount);

// "%02X %02X ..." of the bytes EncodeCommand gives, with "?? ??" for the
// chain number that only the build knows (PageOrPgc steps and
// ButtonDisabled), and the stored bytes for a typed command.
std::string CommandDisplayText(int category, int parameter1, int parameter2, const NavCommand& stored,
                               int buttonNumber);

// Reads a command code box: blanks removed, exactly 16 characters, pairs of
// hexadecimal digits ("?" in a pair gives 0). Empty when refused.
std::optional<NavCommand> ParseCommandText(std::string_view text);
// The message for a refused code, with the row's 1-based button number.
std::string CommandCodeErrorText(int buttonNumber);

// The First Play command made from firstPlaySetting, whatever the disc has.
NavCommand FirstPlayJump(int32_t firstPlaySetting);
// The First Play command the build writes (the video manager's First Play
// program chain and the First Play page's post command): the bytes above
// when the disc has their menu or title. A menu the disc lacks gives the
// first menu it has, by kind in the order title menu, root, chapter, audio,
// subtitle, angle menu and within a kind the lowest title set; a disc
// without menus, and a title past the disc's titles, play title 1.
NavCommand FirstPlayJump(int32_t firstPlaySetting, const DiscTargets& disc);

}  // namespace brambling

// What a disc preview shows and where it is, as plain data: the state of
// playback (domain, title set, title, chapter, program chain, cell, the
// buttons of the NAV pack in view and the highlight), the events playback
// reports, the remote's keys and what they did, and the picture as shown.
// The preview engine fills these; the preview helper carries them to the
// program over its pipe (playback/preview_protocol.h), so the program
// itself never links a player library.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brambling {

enum class PlaybackDomain { Stopped, FirstPlay, VideoManagerMenu, TitleSetMenu, Title };
// "stopped", "first-play", "vmg-menu", "vts-menu", "title"
const char* PlaybackDomainName(PlaybackDomain domain);

// A button of the NAV pack in view, as the PCI gives it (btni_t).
struct PreviewButton {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive
  int up = 0, down = 0, left = 0, right = 0;
  int colourSet = 0;  // btn_coln: 1..3, 0 none
  bool autoAction = false;
  std::array<uint8_t, 8> command{};
};

enum class HighlightKind { None, Selected, Activated };
// "none", "selected", "activated"
const char* HighlightKindName(HighlightKind kind);

// The selected or activated button as the player shows it.
struct HighlightArea {
  bool shown = false;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // inclusive, frame pixels
  // The colour set part: bits 31..16 the colours of pixel values 3, 2, 1,
  // 0 (four bits each), bits 15..0 their contrasts in the same order.
  uint32_t colours = 0;
  bool Contains(int x, int y) const { return shown && x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  int ColourOf(int value) const { return static_cast<int>(colours >> (16 + 4 * value)) & 0xF; }
  int ContrastOf(int value) const { return static_cast<int>(colours >> (4 * value)) & 0xF; }
};

enum class DisplayAspect { FourByThree, SixteenByNine };

// An endless still, as libdvdnav reports it.
inline constexpr int kEndlessStill = 0xFF;

struct PlaybackState {
  PlaybackDomain domain = PlaybackDomain::Stopped;
  int titleSet = 0;  // 0: the video manager
  int title = 0;     // title of the disc, 0 in a menu
  int chapter = 0;   // part of the title, 0 in a menu
  int pgc = 0;       // program chain within the domain, 0 when not known
  int program = 0;
  int cell = 0;
  uint32_t navSector = 0;  // NAV pack of the VOBU in view
  std::vector<PreviewButton> buttons;
  int selectedButton = 0;  // 1-based, 0 none
  HighlightKind highlight = HighlightKind::None;
  HighlightArea highlightArea;
  int still = 0;        // 0 playing, 1..254 seconds, kEndlessStill
  int stillSerial = 0;  // counts the stills reached
  DisplayAspect aspect = DisplayAspect::FourByThree;
  long vmSteps = 0;  // navigation events so far (every event but plain blocks)
};

// Why a preview could not open a folder or could not go on. The words of
// an error are English (for `play` and logs); windows show their own text
// for each reason.
enum class PreviewFailure {
  None,
  NoFolder,       // the folder does not exist
  NotADisc,       // a folder without VIDEO_TS.IFO
  CannotPlay,     // the player library refused the disc
  PlayerError,    // the player library stopped with an error
  NoPicture,      // the budget of blocks without a picture or a still ran out
  HelperMissing,  // the preview helper program is not installed
  HelperCrashed,  // the helper ended by a signal (a crash)
  HelperAborted,  // the helper ended by abort() (the player library gave up)
  HelperHung,     // the helper stopped answering and was killed
  HelperBroken,   // the helper ended or answered out of turn
};
// "no-folder", "not-a-disc", "cannot-play", "player-error", "no-picture",
// "helper-missing", "helper-crashed", "helper-aborted", "helper-hung",
// "helper-broken"; "none"
const char* PreviewFailureName(PreviewFailure failure);
PreviewFailure PreviewFailureNamed(const std::string& name);
// Failures of the helper process rather than of the disc's playback.
bool IsHelperFailure(PreviewFailure failure);

enum class PreviewEventKind { Picture, Still, CellChange, TitleSetChange, Highlight, Stop, Error };
// "picture", "still", "cell", "title-set", "highlight", "stop", "error"
const char* PreviewEventName(PreviewEventKind kind);
PreviewEventKind PreviewEventNamed(const std::string& name);

struct PreviewEvent {
  PreviewEventKind kind = PreviewEventKind::Error;
  bool newStill = false;                                 // Still: reached now, not the same still again
  std::string error;                                     // Error: what went wrong, in words
  PreviewFailure failure = PreviewFailure::PlayerError;  // Error: why
};

enum class RemoteKey { Up, Down, Left, Right, Enter, Menu, TitleMenu, NextChapter, PreviousChapter, Stop };
// "up", "down", "left", "right", "enter", "menu", "title", "next", "prev", "stop"
const char* RemoteKeyName(RemoteKey key);
// false when name is no key's name.
bool RemoteKeyNamed(const std::string& name, RemoteKey* key);

// What a key or the pointer did.
struct KeyOutcome {
  bool accepted = false;   // the player acted on it
  int button = 0;          // the button selected or activated
  bool activated = false;  // the button's command was carried out
  std::array<uint8_t, 8> command{};
  std::string text;  // for a status line: "button 2 selected", "button 2: JumpTT 1 (30 02 ...)"
};

// Y, Cb, Cr for every pixel (4:4:4), rows top-down.
struct ShownPicture {
  int width = 0;
  int height = 0;
  DisplayAspect aspect = DisplayAspect::FourByThree;
  std::vector<uint8_t> y, cb, cr;
  std::size_t At(int x, int yy) const { return static_cast<std::size_t>(yy) * width + x; }
  // Width on a square-pixel screen at the picture's height (640 or 853 for
  // 480 lines).
  int DisplayWidth() const;
};

// How samples map to red, green, blue.
enum class SampleRange {
  Full,    // 0..255, the inverse of the conversion this system's encoder uses
  Studio,  // ITU-R BT.601 16..235 (chroma 16..240), as a television reads them
};

// Red, green, blue bytes, rows top-down, width x 3 per row.
std::vector<uint8_t> ToRgb(const ShownPicture& picture, SampleRange range);
void SampleToRgb(int y, int cb, int cr, SampleRange range, uint8_t rgb[3]);

}  // namespace brambling

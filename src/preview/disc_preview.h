// The disc preview engine: a DVD-Video folder played as a player plays it.
// libdvdnav (a real player's virtual machine) runs the navigation and
// delivers the blocks; the MPEG-2 video and the subpictures are decoded by
// libavcodec; the picture is composed with the highlight of the selected or
// activated button (picture_composer). Remote keys and the pointer act on
// the button table of the NAV pack in view, through libdvdnav.
//
// The engine is driven by the caller: Next() runs the machine until
// something happens (a picture, a still, a cell or title-set change, a new
// highlight, the end of playback). Stills wait for the caller: a key, or
// EndStill() when a timed still has run out. Nothing here knows time; a
// window plays titles at their speed by taking pictures on a clock.
//
// libdvdnav aborts the process on some malformed discs; callers that play
// discs they did not build should keep that in mind.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "preview/picture_composer.h"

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

enum class PreviewEventKind { Picture, Still, CellChange, TitleSetChange, Highlight, Stop, Error };
// "picture", "still", "cell", "title-set", "highlight", "stop", "error"
const char* PreviewEventName(PreviewEventKind kind);

struct PreviewEvent {
  PreviewEventKind kind = PreviewEventKind::Error;
  bool newStill = false;  // Still: reached now, not the same still again
  std::string error;      // Error: libdvdnav's words
};

enum class RemoteKey { Up, Down, Left, Right, Enter, Menu, TitleMenu, NextChapter, PreviousChapter, Stop };
// "up", "down", "left", "right", "enter", "menu", "title", "next", "prev", "stop"
const char* RemoteKeyName(RemoteKey key);

// What a key or the pointer did.
struct KeyOutcome {
  bool accepted = false;   // the player acted on it
  int button = 0;          // the button selected or activated
  bool activated = false;  // the button's command was carried out
  std::array<uint8_t, 8> command{};
  std::string text;  // for a status line: "button 2 selected", "button 2: JumpTT 1 (30 02 ...)"
};

class DiscPreview {
 public:
  // folder: a VIDEO_TS folder, or the folder that holds one. nullptr and a
  // message in *error when it is not a disc libdvdnav can play.
  static std::unique_ptr<DiscPreview> Open(const std::string& folder, std::string* error);
  ~DiscPreview();
  DiscPreview(const DiscPreview&) = delete;
  DiscPreview& operator=(const DiscPreview&) = delete;

  PreviewEvent Next();

  const PlaybackState& state() const { return state_; }
  // The picture as shown now, highlight included.
  const ShownPicture& picture();

  KeyOutcome Press(RemoteKey key);
  // Pointer at frame pixel (x, y): selects the button there (hover).
  KeyOutcome PointAt(int x, int y);
  // Activates the button at (x, y) (click).
  KeyOutcome ClickAt(int x, int y);
  // Leaves the still the disc rests in (a timed still has run out).
  void EndStill();

  // With decoding off the video is not decoded: navigation only, the
  // picture black under its subpicture (for callers that never look).
  void SetVideoDecoding(bool on) { decodeVideo_ = on; }

 private:
  struct Machine;
  struct Deferred;
  DiscPreview();
  PreviewEvent Apply(const Deferred& deferred);
  void ReadPosition();
  void ReadButtons();
  void UpdateHighlight();
  void Jumped();
  void TakePictures(bool all);
  KeyOutcome Activate(int button);
  int LookUpPgc() const;

  std::unique_ptr<Machine> machine_;
  PlaybackState state_;
  bool inStill_ = false;
  bool stopped_ = false;
  bool pictureDirty_ = true;
  bool decodeVideo_ = true;
  ShownPicture shown_;
};

}  // namespace brambling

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
// libdvdnav aborts the process on some malformed discs and libdvdread
// crashes on some corrupt information files: the program runs the engine
// only in its preview helper (brambling-preview), never in its own process.
// A disc that delivers block after block without a picture, a still or any
// other event (a corrupt NAV pack read again and again) ends Next() with a
// NoPicture error after a budget of blocks.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "playback/playback_state.h"
#include "preview/picture_composer.h"

namespace brambling {

class DiscPreview {
 public:
  // About 400 MB of disc with nothing to show: far more than any VOBU or
  // cell holds.
  static constexpr long kDefaultBlockBudget = 200000;

  // folder: a VIDEO_TS folder, or the folder that holds one. nullptr and a
  // message in *error when it is not a disc libdvdnav can play.
  // failure, when given, receives why.
  static std::unique_ptr<DiscPreview> Open(const std::string& folder, std::string* error,
                                           PreviewFailure* failure = nullptr);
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

  // Blocks one Next() reads at most before it gives up with NoPicture.
  void SetBlockBudget(long blocks) { blockBudget_ = blocks; }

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
  long blockBudget_ = kDefaultBlockBudget;
  ShownPicture shown_;
};

}  // namespace brambling

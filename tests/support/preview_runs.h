// Playing a disc with the preview engine until it rests, for the preview
// tests. Tests call these in a child process (dvd_player's RunInChild),
// since libdvdnav aborts on some discs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "preview/disc_preview.h"
#include "support/dvd_player.h"

namespace brambling::test {

struct PreviewRun {
  enum class Rest { Still, InTitle, Stopped, Failed, OutOfSteps } rest = Rest::Failed;
  int pictures = 0;     // pictures shown on the way
  int timedStills = 0;  // timed stills run out on the way
  std::string error;
};

// Runs until an endless still, until a title plays (its first cell, with
// stopInTitle), until playback stops or fails, or for at most stepBudget
// navigation steps. Timed stills run out on the way.
PreviewRun RunToRest(DiscPreview& preview, bool stopInTitle = true, long stepBudget = 4000);

// Where a preview rests, as plain data for a child's answer.
struct PreviewLanding {
  Ending ending = Ending::Fails;  // Rests: a still or a title; Stops
  PlaybackDomain domain = PlaybackDomain::Stopped;
  int titleSet = 0, title = 0, chapter = 0, pgc = 0;
  int buttonCount = 0, button = 0;
  int pictures = 0;
};
PreviewLanding LandingOf(const DiscPreview& preview, const PreviewRun& run);
std::string DescribeLanding(const PreviewLanding& landing);

// One step of a walk through menus: a remote key, or a click at a point.
struct WalkStep {
  bool click = false;
  RemoteKey key = RemoteKey::Enter;
  int x = 0, y = 0;
};
// Opens folder, runs to rest, then applies each step at a still and runs
// to rest again; lands where the last step leaves the disc.
PreviewLanding WalkInChild(const std::string& folder, const std::vector<WalkStep>& steps);

// Luma as the encoder computes it from a raster pixel (red, green, blue).
inline int LumaOf(int r, int g, int b) { return (77 * r + 150 * g + 29 * b + 128) >> 8; }

}  // namespace brambling::test

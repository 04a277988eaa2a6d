#include "playback/playback_state.h"

#include <algorithm>

namespace brambling {

namespace {

uint8_t Clamp(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

constexpr PreviewFailure kFailures[] = {
    PreviewFailure::None,          PreviewFailure::NoFolder,      PreviewFailure::NotADisc,
    PreviewFailure::CannotPlay,    PreviewFailure::PlayerError,   PreviewFailure::NoPicture,
    PreviewFailure::HelperMissing, PreviewFailure::HelperCrashed, PreviewFailure::HelperAborted,
    PreviewFailure::HelperHung,    PreviewFailure::HelperBroken};

constexpr PreviewEventKind kEventKinds[] = {PreviewEventKind::Picture,    PreviewEventKind::Still,
                                            PreviewEventKind::CellChange, PreviewEventKind::TitleSetChange,
                                            PreviewEventKind::Highlight,  PreviewEventKind::Stop,
                                            PreviewEventKind::Error};

constexpr RemoteKey kRemoteKeys[] = {
    RemoteKey::Up,   RemoteKey::Down,      RemoteKey::Left,        RemoteKey::Right,           RemoteKey::Enter,
    RemoteKey::Menu, RemoteKey::TitleMenu, RemoteKey::NextChapter, RemoteKey::PreviousChapter, RemoteKey::Stop};

}  // namespace

const char* PlaybackDomainName(PlaybackDomain domain) {
  switch (domain) {
    case PlaybackDomain::FirstPlay: return "first-play";
    case PlaybackDomain::VideoManagerMenu: return "vmg-menu";
    case PlaybackDomain::TitleSetMenu: return "vts-menu";
    case PlaybackDomain::Title: return "title";
    case PlaybackDomain::Stopped: break;
  }
  return "stopped";
}

const char* HighlightKindName(HighlightKind kind) {
  switch (kind) {
    case HighlightKind::Selected: return "selected";
    case HighlightKind::Activated: return "activated";
    case HighlightKind::None: break;
  }
  return "none";
}

const char* PreviewFailureName(PreviewFailure failure) {
  switch (failure) {
    case PreviewFailure::NoFolder: return "no-folder";
    case PreviewFailure::NotADisc: return "not-a-disc";
    case PreviewFailure::CannotPlay: return "cannot-play";
    case PreviewFailure::PlayerError: return "player-error";
    case PreviewFailure::NoPicture: return "no-picture";
    case PreviewFailure::HelperMissing: return "helper-missing";
    case PreviewFailure::HelperCrashed: return "helper-crashed";
    case PreviewFailure::HelperAborted: return "helper-aborted";
    case PreviewFailure::HelperHung: return "helper-hung";
    case PreviewFailure::HelperBroken: return "helper-broken";
    case PreviewFailure::None: break;
  }
  return "none";
}

PreviewFailure PreviewFailureNamed(const std::string& name) {
  for (PreviewFailure failure : kFailures)
    if (name == PreviewFailureName(failure)) return failure;
  return PreviewFailure::HelperBroken;
}

bool IsHelperFailure(PreviewFailure failure) {
  return failure == PreviewFailure::HelperMissing || failure == PreviewFailure::HelperCrashed ||
         failure == PreviewFailure::HelperAborted || failure == PreviewFailure::HelperHung ||
         failure == PreviewFailure::HelperBroken;
}

const char* PreviewEventName(PreviewEventKind kind) {
  switch (kind) {
    case PreviewEventKind::Picture: return "picture";
    case PreviewEventKind::Still: return "still";
    case PreviewEventKind::CellChange: return "cell";
    case PreviewEventKind::TitleSetChange: return "title-set";
    case PreviewEventKind::Highlight: return "highlight";
    case PreviewEventKind::Stop: return "stop";
    case PreviewEventKind::Error: break;
  }
  return "error";
}

PreviewEventKind PreviewEventNamed(const std::string& name) {
  for (PreviewEventKind kind : kEventKinds)
    if (name == PreviewEventName(kind)) return kind;
  return PreviewEventKind::Error;
}

const char* RemoteKeyName(RemoteKey key) {
  switch (key) {
    case RemoteKey::Up: return "up";
    case RemoteKey::Down: return "down";
    case RemoteKey::Left: return "left";
    case RemoteKey::Right: return "right";
    case RemoteKey::Enter: return "enter";
    case RemoteKey::Menu: return "menu";
    case RemoteKey::TitleMenu: return "title";
    case RemoteKey::NextChapter: return "next";
    case RemoteKey::PreviousChapter: return "prev";
    case RemoteKey::Stop: return "stop";
  }
  return "?";
}

bool RemoteKeyNamed(const std::string& name, RemoteKey* key) {
  for (RemoteKey k : kRemoteKeys) {
    if (name == RemoteKeyName(k)) {
      *key = k;
      return true;
    }
  }
  return false;
}

int ShownPicture::DisplayWidth() const {
  const int num = aspect == DisplayAspect::SixteenByNine ? 16 : 4;
  const int den = aspect == DisplayAspect::SixteenByNine ? 9 : 3;
  return (height * num + den / 2) / den;
}

void SampleToRgb(int y, int cb, int cr, SampleRange range, uint8_t rgb[3]) {
  // Coefficients in 1/65536.
  const int u = cb - 128, v = cr - 128;
  if (range == SampleRange::Full) {
    const int l = y * 65536 + 32768;
    rgb[0] = Clamp((l + 91881 * v) >> 16);
    rgb[1] = Clamp((l - 22554 * u - 46802 * v) >> 16);
    rgb[2] = Clamp((l + 116130 * u) >> 16);
  } else {
    const int l = (y - 16) * 76309 + 32768;
    rgb[0] = Clamp((l + 104597 * v) >> 16);
    rgb[1] = Clamp((l - 25675 * u - 53279 * v) >> 16);
    rgb[2] = Clamp((l + 132201 * u) >> 16);
  }
}

std::vector<uint8_t> ToRgb(const ShownPicture& picture, SampleRange range) {
  std::vector<uint8_t> rgb(static_cast<std::size_t>(picture.width) * picture.height * 3);
  for (std::size_t i = 0, n = static_cast<std::size_t>(picture.width) * picture.height; i < n; ++i)
    SampleToRgb(picture.y[i], picture.cb[i], picture.cr[i], range, rgb.data() + 3 * i);
  return rgb;
}

}  // namespace brambling

// The machinery of the preview engine, shared by its playback and its
// remote: libdvdnav and libdvdread handles, the decoders, and the events
// held back until the pictures before them are shown. Private to
// src/preview.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include "preview/disc_preview.h"
#include "preview/pack_reader.h"
#include "preview/subpicture_decoder.h"
#include "preview/video_decoder.h"

namespace brambling {

inline constexpr std::size_t kLogLines = 32;

inline PlaybackDomain CurrentDomain(dvdnav_t* nav) {
  if (dvdnav_is_domain_fp(nav)) return PlaybackDomain::FirstPlay;
  if (dvdnav_is_domain_vmgm(nav)) return PlaybackDomain::VideoManagerMenu;
  if (dvdnav_is_domain_vtsm(nav)) return PlaybackDomain::TitleSetMenu;
  if (dvdnav_is_domain_vts(nav)) return PlaybackDomain::Title;
  return PlaybackDomain::Stopped;
}

// Events that end a stretch of video (a still, a new title set, a new cell,
// the end of playback) wait until the pictures decoded before them have
// been shown; a new cell also waits for its first NAV pack, so that it is
// reported with its own buttons and program chain.
struct DiscPreview::Deferred {
  int code = 0;
  long picturesBefore = 0;  // VideoDecoder::Produced() when the event came
  int stillSeconds = 0;
  dvdnav_vts_change_event_t vts{};
  dvdnav_cell_change_event_t cell{};
};

struct DiscPreview::Machine {
  dvdnav_t* nav = nullptr;
  dvd_reader_t* reader = nullptr;   // the information files, for program chain numbers
  std::vector<ifo_handle_t*> ifos;  // by title set, 0 the video manager; opened on demand
  std::vector<std::string> log;
  VideoDecoder video;
  SubpictureDecoder subpictureDecoder;
  SubpictureAssembler assembler;
  VideoPicture picture;  // the video picture in view
  bool havePicture = false;
  VideoPicture incoming;
  SubpictureBitmap subpicture;  // the subpicture in view
  std::vector<std::pair<int64_t, SubpictureBitmap>> pendingSubpictures;
  PgcPalette palette{};
  int subpictureStream = -1;  // physical stream, bit 7: shown only when forced
  std::string failure;
  PreviewFailure failureKind = PreviewFailure::None;
  std::deque<Deferred> deferred;
  std::optional<Deferred> cellWaitingForNav;
  uint8_t block[DVD_VIDEO_LB_LEN];

  void Defer(int code, Deferred event = {}) {
    if (cellWaitingForNav) {
      deferred.push_back(*cellWaitingForNav);
      cellWaitingForNav.reset();
    }
    event.code = code;
    event.picturesBefore = video.Produced();
    deferred.push_back(event);
  }

  ~Machine() {
    for (ifo_handle_t* ifo : ifos)
      if (ifo) ifoClose(ifo);
    if (reader) DVDClose(reader);
    if (nav) dvdnav_close(nav);
  }

  static void Log(void* self, int, const char* format, va_list arguments) {
    auto* machine = static_cast<Machine*>(self);
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    if (machine->log.size() >= kLogLines) machine->log.erase(machine->log.begin());
    machine->log.emplace_back(line);
  }
  static void NavLog(void* self, dvdnav_logger_level_t level, const char* format, va_list arguments) {
    Log(self, level, format, arguments);
  }
  static void ReadLog(void* self, dvd_logger_level_t level, const char* format, va_list arguments) {
    Log(self, level, format, arguments);
  }

  ifo_handle_t* Ifo(int titleSet) {
    if (!reader || titleSet < 0 || titleSet > 99) return nullptr;
    if (ifos.size() <= static_cast<std::size_t>(titleSet)) ifos.resize(static_cast<std::size_t>(titleSet) + 1, nullptr);
    if (!ifos[titleSet]) ifos[titleSet] = ifoOpen(reader, titleSet);
    return ifos[titleSet];
  }

  // Whether subpictures of this stream are shown now.
  bool WantsSubpicture(int substream, PlaybackDomain domain) const {
    int stream = subpictureStream;
    if (stream < 0 && domain != PlaybackDomain::Title) stream = 0;  // menus show their subpicture
    return stream >= 0 && (stream & 0x1F) == substream;
  }
};

}  // namespace brambling

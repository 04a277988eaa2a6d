// The finished disc's title multiplexer: one title's elementary streams
// (MPEG-2 video, AC-3 or 16-bit LPCM audio at 48 kHz) become VTS_nn_1.VOB
// ... VTS_nn_9.VOB: VOBUs of whole GOPs (0.4 to 1.0 s, a new one at every
// chapter) opening with their NAV packs, every pack scheduled by the system
// target decoder model (system_target_model.h), and the VOBUs and cells
// recorded for the information files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "film/title_streams.h"
#include "mux/ac3_elementary_stream.h"
#include "mux/finished_layout.h"
#include "mux/video_elementary_stream.h"

namespace brambling {

enum class FinishedMuxStatus { Done, Failed, Cancelled };

struct FinishedMuxHooks {
  // After every VOBU written: VOBUs done and in all.
  std::function<void(int done, int total)> progress;
  // Asked at least once per VOBU (a VOBU is at most a second of film, a few
  // milliseconds of work); true stops the run within it.
  std::function<bool()> cancelled;
  // Sectors a VOB file may hold; smaller only to try the split on short films.
  uint32_t vobFileSectorLimit = kMaxVobFileSectors;
  // The video as its reader has read it already (a program stream read in
  // place), so it is not read again; else it is read here.
  const VideoElementaryStream* readVideo = nullptr;
  // The same for each audio stream's AC-3 frames (nullptr: read here).
  std::vector<const Ac3ElementaryStream*> readAudio;
};

// Writes the title's VOB files into hostFolder as VTS_nn_1.VOB, ... (nn =
// vtsNumber, 1..99; at most kMaxVobFileSectors sectors each, split at VOBU
// boundaries) and fills layout. On Failed, error holds the message (the
// stream and the place, or the rate that does not fit); on Failed and
// Cancelled the VOB files written so far are removed.
FinishedMuxStatus WriteFinishedTitleVobs(const film::TitleStreams& streams, const std::string& hostFolder,
                                         int vtsNumber, FinishedTitleLayout& layout, const FinishedMuxHooks& hooks,
                                         std::string& error);

// The same multiplexing without files: the packs go to sink, one 2048-byte
// sector at a time, with the index of the VOB file (0 for VTS_nn_1.VOB).
FinishedMuxStatus MultiplexFinishedTitle(const film::TitleStreams& streams,
                                         const std::function<bool(int vobFile, const uint8_t* sector)>& sink,
                                         FinishedTitleLayout& layout, const FinishedMuxHooks& hooks,
                                         std::string& error);

// The same, the sectors handed on in runs of one VOB file (up to
// kSectorRun, 1 MiB, at a time) straight from where they are written.
inline constexpr std::size_t kSectorRun = 512;
using SectorRunSink = std::function<bool(int vobFile, const uint8_t* sectors, std::size_t count)>;
FinishedMuxStatus MultiplexFinishedTitleInRuns(const film::TitleStreams& streams, const SectorRunSink& sink,
                                               FinishedTitleLayout& layout, const FinishedMuxHooks& hooks,
                                               std::string& error);

}  // namespace brambling

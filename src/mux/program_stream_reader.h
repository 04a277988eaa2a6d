// A film that already is a DVD-Video program stream (ISO/IEC 13818-1: MPEG-2
// pack headers, system headers, PES packets of video 0xE0, private stream 1
// with AC-3 substreams 0x80-0x87 and LPCM 0xA0-0xA7, padding; private
// stream 2 and subpictures passed over), read where it lies: no copy of its
// streams is made. The title it gives the multiplexer names each stream as
// pieces of the film file (the packets' payloads) and the GOP headers whose
// broken_link the multiplexer sets as it writes them.
//
// A film is taken only when it is what the film helper's copy would make a
// title of without changing a byte of its pictures: the video passes
// film::DvdVideoCheck (and is at the aspect asked for), every audio stream
// is AC-3 at 48 kHz of at most 448 kbit/s and 6 channels in frames of one
// rate, or 16-bit LPCM at 48 kHz. Anything else is refused with the reason,
// and the caller hands the film to the helper.
//
// The title is the helper's copy in all that decides the VOBs: the chapters
// fall to the GOPs film::ChapterGops chooses, broken_link is set on the
// chapter GOPs (and the first GOP) that are open, each audio stream starts
// with the first frame (sample) that has a time, whole frames before the
// first picture are left out, and a stream longer than the title is cut.
// What the copy fills with silence is left as the film has it: sound that
// starts later than the first picture starts later by its start offset (up
// to 30 frames; more is refused), and sound that ends before the title ends
// early.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "film/title_streams.h"
#include "mux/ac3_elementary_stream.h"
#include "mux/finished_title_mux.h"
#include "mux/video_elementary_stream.h"

namespace brambling {

struct InPlaceRequest {
  std::string filmHostPath;
  std::vector<int64_t> chapterTicks;          // from the first picture; 0 and less: the title's start
  std::optional<film::DisplayAspect> aspect;  // the aspect asked for, when one is
  // Asked every few megabytes; true stops the reading (nullopt, reason "").
  std::function<bool()> cancelled;
};

struct InPlaceTitle {
  film::TitleStreams streams;
  // The video as read (its access units, broken_link set where the
  // multiplexer sets it), so the multiplexer need not read it again
  // (FinishedMuxHooks::readVideo).
  std::shared_ptr<const VideoElementaryStream> video;
  // Each AC-3 stream's frames as read (nullptr for LPCM): FinishedMuxHooks::readAudio.
  std::vector<std::shared_ptr<const Ac3ElementaryStream>> audio;

  // The hooks that hand the multiplexer what was read.
  void HandOver(FinishedMuxHooks& hooks) const;
};

// The title of the film read in place, or nullopt with reason (what and
// where) when the film is not one (see above). Reads the file's packets,
// then its video, then each audio stream, holding a bounded window of it in
// memory.
std::optional<InPlaceTitle> ReadInPlaceTitle(const InPlaceRequest& request, std::string& reason);

class MappedFile;

// The same over a film's bytes (request.filmHostPath only names the file in
// the title). window, when given, is the mapping film lies in: its pages are
// let go behind each reading.
std::optional<InPlaceTitle> InPlaceTitleOf(std::span<const uint8_t> film, const InPlaceRequest& request,
                                           std::string& reason, const MappedFile* window = nullptr);

}  // namespace brambling

// A film that already is DVD-Video MPEG-2 (720 x 480 at 29.97, MP@ML within
// DVD's rates, AC-3 or LPCM at 48 kHz) made into a title without decoding
// its pictures: the video elementary stream is the demuxed packets' bytes as
// they stand, the AC-3 frames are passed through, and title.json is written
// as for an encoded title.
//
// What the stream claims is checked as it is copied (film/dvd_video_check.h).
// A stream that fails a check is refused (NotRemultiplexable) before
// anything is kept, and the caller encodes it.
//
// Chapter marks go to the GOPs ChapterGops chooses. The GOPs of a DVD stream are usually
// open (their leading B pictures predict from the GOP before): a chapter
// GOP that is open, and the title's first GOP when open, get broken_link set
// in their GOP header, so a player that starts there drops the leading B
// pictures instead of showing them predicted from nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "film/dvd_video_check.h"
#include "film/title_streams.h"
#include "film_codec/title_encoder.h"

namespace brambling::film_codec {

using film::ChapterGops;
using film::DvdVideoCheck;
using film::NotRemultiplexable;
using film::RemuxGop;

// nullopt when the film's probe does not say DVD MPEG-2 (FilmInput::dvdReady);
// throws NotRemultiplexable when the film says so but is not, FilmFailure
// or StopRequested. On success title.json is written and returned.
std::optional<film::TitleStreams> RemultiplexTitle(const TitleRequest& request, const ProgressSink& progress);

}  // namespace brambling::film_codec

// Three seconds of DVD-ready elementary streams, as a film helper would
// leave them, for the tests that multiplex titles without encoding one.
#pragma once

#include <string>
#include <vector>

#include "film/title_streams.h"

namespace brambling::test {

// Writes into folder v.m2v (MPEG-2 720x480 at 29.97, 90 pictures, closed
// GOPs of 15; display 16:9 when wide, else 4:3), a0.ac3 (stereo, 192 kbit/s)
// and, with a second language, a1.ac3 (5.1 with LFE, 448 kbit/s), and
// describes them in streams (one audio stream per language, "" for none; no
// chapters). False when ffmpeg fails.
bool WriteDvdReadyStreams(const std::string& folder, bool wide, const std::vector<std::string>& languages,
                          film::TitleStreams& streams);

}  // namespace brambling::test

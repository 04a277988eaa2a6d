// The film's picture at a time, scaled to a width with the film's display
// aspect kept, written as a JPEG (libavcodec's mjpeg encoder, full-range
// BT.601 as JPEG files are).
#pragma once

#include <cstdint>
#include <string>

namespace brambling::film_codec {

inline constexpr int kDefaultThumbnailWidth = 320;

// atTicks counts from the film's first picture; past the end, the last
// picture. Throws FilmFailure or StopRequested.
void WriteThumbnail(const std::string& filmPath, int64_t atTicks, const std::string& jpegPath, int width,
                    double budgetSeconds);

}  // namespace brambling::film_codec

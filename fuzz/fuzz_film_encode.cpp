// A film of any bytes encoded as the film helper encodes a title: the
// timestamps, streams and pictures libav makes of it go through the filters,
// the encoders and the stream files. Nothing may crash or run without end.
#include <cstddef>
#include <cstdint>
#include <filesystem>

extern "C" {
#include <libavutil/log.h>
}

#include "film_codec/film_failure.h"
#include "film_codec/title_encoder.h"
#include "fuzz_common.h"

using namespace brambling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
  (void)quiet;
  const std::string path = fuzz::WriteScratchFile("title_film.bin", data, size);
  const std::string out = fuzz::ScratchFolder() + "title";
  std::error_code error;
  std::filesystem::remove_all(out, error);
  std::filesystem::create_directories(out, error);
  film_codec::TitleRequest request;
  request.filmPath = path;
  request.outFolder = out;
  request.chapterTicks = {3003 * 3};
  request.budgetSeconds = 10;
  try {
    const film::TitleStreams title = film_codec::EncodeTitle(request, {});
    if (title.video.frameCount <= 0 || title.chapterFrames.empty()) __builtin_trap();
  } catch (const film_codec::FilmFailure& failure) {
    if (failure.message().empty() || failure.reason().empty()) __builtin_trap();
  }
  return 0;
}

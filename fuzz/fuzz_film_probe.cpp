// A film of any bytes opened as the film helper opens one: the container
// under its time budget, the streams' facts, the probe's answer and the
// first picture decoded. Nothing may crash or hang whatever libav reports.
#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/log.h>
}

#include "film_codec/film_failure.h"
#include "film_codec/film_input.h"
#include "fuzz_common.h"

using namespace brambling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const bool quiet = (av_log_set_level(AV_LOG_QUIET), true);
  (void)quiet;
  const std::string path = fuzz::WriteScratchFile("film.bin", data, size);
  try {
    const film_codec::TimeBudget budget(5);
    const film_codec::FilmInput input(path, budget);
    const std::string answer = film_codec::ProbeJson(input);
    if (answer.empty() || answer.back() != '\n') __builtin_trap();
    film_codec::RequireFirstPicture(input, budget);
  } catch (const film_codec::FilmFailure& failure) {
    if (failure.message().empty() || failure.reason().empty()) __builtin_trap();
  }
  return 0;
}

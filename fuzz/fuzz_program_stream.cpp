// The main program's reader of DVD program streams over any bytes, and the
// title multiplexer over what it takes (the streams read where they lie in
// the same bytes, as a file). The first byte asks: bit 0 a 4:3 title, bit 1
// a 16:9 one, bits 2-7 a chapter mark at that many tenths of a second.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "fuzz_common.h"
#include "mux/finished_title_mux.h"
#include "mux/program_stream_reader.h"

using namespace brambling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const uint8_t> film(data + 1, size - 1);
  InPlaceRequest request;
  request.filmHostPath = fuzz::WriteScratchFile("fuzz.mpg", film.data(), film.size());
  if (data[0] & 1) request.aspect = film::DisplayAspect::Standard4x3;
  if (data[0] & 2) request.aspect = film::DisplayAspect::Wide16x9;
  if (data[0] >> 2) request.chapterTicks = {int64_t{data[0] >> 2} * 9000};
  std::string reason;
  const std::optional<InPlaceTitle> title = InPlaceTitleOf(film, request, reason);
  if (!title) return 0;
  // The file holds the same bytes: the title's pieces name them there.
  FinishedTitleLayout layout;
  std::string error;
  FinishedMuxHooks hooks;
  title->HandOver(hooks);
  MultiplexFinishedTitle(
      title->streams, [](int, const uint8_t*) { return true; }, layout, hooks, error);
  return 0;
}

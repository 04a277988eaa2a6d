// The finished disc's own readers of outside bytes: an MPEG-2 video
// elementary stream, an AC-3 stream, the whole title multiplexer over them,
// and the menu re-timer over packs. The first byte picks which.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "mux/ac3_elementary_stream.h"
#include "mux/finished_menu_vob.h"
#include "mux/finished_title_mux.h"
#include "mux/video_elementary_stream.h"

using namespace brambling;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int which = data[0] % 4;
  const std::span<const uint8_t> bytes(data + 1, size - 1);
  std::string error;
  switch (which) {
    case 0: {
      VideoElementaryStream es;
      ReadVideoElementaryStream(bytes, es, error);
      break;
    }
    case 1: {
      Ac3ElementaryStream es;
      ReadAc3ElementaryStream(bytes, es, error);
      break;
    }
    case 2: {
      // The bytes as the video of a title with no audio.
      film::TitleStreams title;
      title.video.file = fuzz::WriteScratchFile("fuzz.m2v", bytes.data(), bytes.size());
      FinishedTitleLayout layout;
      MultiplexFinishedTitle(
          title, [](int, const uint8_t*) { return true; }, layout, {}, error);
      break;
    }
    default: {
      std::vector<uint8_t> vob(bytes.begin(), bytes.end());
      vob.resize((vob.size() + 2047) / 2048 * 2048);
      RetimeFinishedMenuVob(vob, error);
      break;
    }
  }
  return 0;
}

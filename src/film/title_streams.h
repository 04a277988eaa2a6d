// One title of the finished disc as the film helper hands it to the
// multiplexer: elementary streams on disk, their attributes and the chapter
// starts. Written by `brambling-film encode` as title.json beside the
// streams; read by the finished build. No libav here: the main program
// reads and writes this without loading any film library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brambling::film {

inline constexpr int64_t kTicksPerFrame = 3003;  // 29.97 Hz in 90 kHz ticks
inline constexpr int kMaxAudioStreams = 8;

enum class DisplayAspect { Standard4x3, Wide16x9 };

// A stream read where it lies in the film file (a DVD program stream's
// packet payloads): its bytes are these pieces of the file, in order. Held
// in memory only; title.json never carries it.
struct StreamPiece {
  int64_t fileOffset = 0;    // of the piece's first byte in the film file
  int64_t streamOffset = 0;  // of the same byte in the stream
};

struct StreamPieces {
  std::vector<StreamPiece> pieces;  // streamOffset ascending from 0, each piece up to the next
  int64_t size = 0;                 // the stream's bytes in all
};

struct VideoStreamInfo {
  // MPEG-2 video elementary stream, 720 x 480 at 29.97: every GOP opens with
  // a sequence header and a GOP header; GOPs of at most 36 fields.
  std::string file;  // host path, or a name relative to the manifest's folder
  DisplayAspect aspect = DisplayAspect::Standard4x3;
  int width = 720;
  int height = 480;
  int64_t bitRate = 0;     // average, bits per second
  int64_t maxBitRate = 0;  // the peak the encoder was held to
  int64_t frameCount = 0;  // coded pictures
  int64_t fieldCount = 0;  // displayed fields (2 per frame, 3 with repeat_first_field)
  // Set when the stream is read in place: file is then the film itself.
  std::shared_ptr<const StreamPieces> inPlace;
  // Stream offsets of the GOP headers whose broken_link the multiplexer
  // sets in the bytes it writes (the film is never changed); ascending.
  std::vector<int64_t> brokenLinkGops;
};

enum class AudioCoding { Ac3, Lpcm };

struct AudioStreamInfo {
  std::string file;  // AC-3 frames back to back (or LPCM samples, big-endian)
  AudioCoding coding = AudioCoding::Ac3;
  int channels = 2;  // 1..6, the LFE counted
  bool lfe = false;
  int sampleRate = 48000;
  int bitRate = 192000;
  std::string language;  // ISO 639-1, two lower-case letters, or empty
  // Presentation time of the first audio frame minus that of the first
  // picture, in 90 kHz ticks (|offset| within one frame, 3,003).
  int64_t startOffsetTicks = 0;
  // Set when the stream is read in place: file is then the film itself.
  std::shared_ptr<const StreamPieces> inPlace;
};

struct TitleStreams {
  VideoStreamInfo video;
  std::vector<AudioStreamInfo> audio;  // at most 8, in the source's order
  // Presentation-order frame index of every chapter start: the first is 0,
  // ascending, each the first picture of a GOP that is closed or has
  // broken_link set (the first GOP may be neither).
  std::vector<int64_t> chapterFrames{0};
  int64_t durationTicks = 0;  // presentation time of the whole title
  // The film's own MPEG-2 pictures, copied without encoding (their GOPs
  // may be open: a chapter's GOP then has broken_link set).
  bool remultiplexed = false;
  // Why a film that says it is DVD MPEG-2 was encoded all the same ("" when
  // it was not asked, or the film says otherwise).
  std::string notRemultiplexedBecause;
};

// title.json: relative stream names are taken relative to the manifest's
// own folder when read.
bool WriteTitleStreams(const std::string& manifestPath, const TitleStreams& title, std::string& error);
bool ReadTitleStreams(const std::string& manifestPath, TitleStreams& title, std::string& error);

}  // namespace brambling::film

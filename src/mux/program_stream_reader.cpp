/*
 * Turns a DVD program stream lying in memory into a title for the multiplexer by recording where
 * each stream's payload bytes sit. Walker goes over the packets first and yields, per stream, a
 * list of pieces plus the presentation times needed to line up sound and picture. ReadVideo then
 * reads the video through those pieces, and FirstShown derives the time of the first picture.
 * TitleAudio needs that time and the title's length, so it runs last and trims each audio stream
 * by slicing its piece list. A failing step ends the whole reading with a reason; an empty reason
 * means cancelled.
 */
#include "mux/program_stream_reader.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/mpeg2_video_codes.h"
#include "film/dvd_video_check.h"
#include "mux/ac3_elementary_stream.h"
#include "mux/elementary_bytes.h"
#include "mux/program_stream.h"
#include "mux/video_elementary_stream.h"
#include "platform/mapped_file.h"

namespace brambling {
namespace {

constexpr uint8_t kProgramEndCode = 0xB9;
constexpr uint8_t kFirstMpegAudioStream = 0xC0;
constexpr uint8_t kLastMpegAudioStream = 0xDF;
constexpr uint8_t kLastVideoStream = 0xEF;
constexpr int kAc3SubstreamHeader = 4;   // substream id, number of frame headers, first access unit pointer
constexpr int kLpcmSubstreamHeader = 7;  // and emphasis/mute/frame number, sample format, dynamic range
constexpr int kMaxPassThroughAc3BitRate = 448000;
constexpr int kMaxAc3Channels = 6;
constexpr int kAspect16x9 = 3;
constexpr int64_t kAudioSampleRate = 48000;
constexpr int64_t kTicksPerSecond = 90000;
constexpr int64_t kMaxLateSoundTicks = 30 * int64_t{kFrameTicks};  // what the multiplexer takes as a start offset
// The first GOP's pictures lie in the video's first bytes: at most 18
// pictures, none larger than the 224 KiB VBV buffer.
constexpr int64_t kFirstGopBytesBound = int64_t{8} << 20;
constexpr std::size_t kCancelCheckBytes = std::size_t{4} << 20;

std::string At(std::size_t offset, const std::string& what) {
  return "program stream, byte " + std::to_string(offset) + ": " + what;
}

// Two digits of the low byte only, which is enough for stream and substream ids: 0xC0 gives
// "0xC0".
std::string Hex(int value) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[(value >> 4) & 0xF] + kDigits[value & 0xF];
}

// Thrown from inside a reading the cancel request stops.
struct ReadingCancelled {};

// A PES packet's payload with the time its header gives (-1 when none).
struct TimedPayload {
  // Counted in the elementary stream, with all pack and packet headers left out, so it is not a
  // file offset.
  int64_t streamOffset = 0;  // of the payload's first byte
  int64_t size = 0;
  int64_t pts = -1;
  int firstAccessUnit = 0;  // private stream 1: first access unit pointer
};

// What the walk gathers for one substream. The pieces are shared because the byte views built on
// them later take shared ownership; they exist from the start, so no null check is needed.
struct AudioSource {
  int substream = 0;
  bool lpcm = false;
  uint8_t lpcmFormat = 0;  // quantization, sampling frequency, channels: the same in every packet
  std::shared_ptr<film::StreamPieces> pieces = std::make_shared<film::StreamPieces>();
  // Set once, by the first packet with both a time and sound in it; later times are not kept.
  std::optional<TimedPayload> firstTimed;
};

struct Walked {
  film::StreamPieces video;
  std::vector<TimedPayload> videoTimes;  // of the packets that start in the first kFirstGopBytesBound bytes
  std::vector<AudioSource> audio;        // in the order the streams first appear
};

// A piece stores only where it starts; its length is implied by the start of the next piece or by
// the total size. So payloads must be added in stream order, and empty ones are dropped. Payloads
// of 2000 and 1500 bytes get stream offsets 0 and 2000 and a total of 3500.
void AddPiece(film::StreamPieces& pieces, std::size_t fileOffset, std::size_t size) {
  if (size == 0) return;
  pieces.pieces.push_back({static_cast<int64_t>(fileOffset), pieces.size});
  pieces.size += static_cast<int64_t>(size);
}

// Pack by pack through the file: the payloads of every stream, a few times.
class Walker {
 public:
  // Keeps a reference to the request and a view of the bytes, so both must outlive the walker.
  Walker(std::span<const uint8_t> b, const InPlaceRequest& request, const MappedFile* window)
      : b_(b), request_(request), window_(window) {}

  // false with reason; false with reason "" when cancelled.
  bool Run(Walked& out, std::string& reason) {
    std::size_t at = 0;
    std::size_t nextCheck = kCancelCheckBytes;
    bool packSeen = false;
    while (at < b_.size()) {
      // About every 4 MiB. The walk does not look back, so the pages before this header can be let
      // go.
      if (at >= nextCheck) {
        nextCheck = at + kCancelCheckBytes;
        if (window_) window_->ReleaseBefore(at);
        if (request_.cancelled && request_.cancelled()) {
          reason.clear();
          return false;
        }
      }
      // The length test comes first, since it keeps the three byte reads inside the file. A packet
      // length that is wrong shows up here, as the next header is not where it led.
      if (b_.size() - at < 4 || b_[at] != 0 || b_[at + 1] != 0 || b_[at + 2] != 1) {
        reason = At(at, packSeen ? "no start code where a pack or packet begins" : "not a program stream");
        return false;
      }
      const uint8_t id = b_[at + 3];
      // Whatever follows the end code is ignored. A file without one is accepted too: the loop
      // then stops at the last byte.
      if (id == kProgramEndCode) break;
      if (id == kPackStartCode) {
        if (b_.size() - at < kPackHeaderSize) {
          reason = At(at, "pack header cut short");
          return false;
        }
        // MPEG-2 packs have 01 in the top two bits (0x44 & 0xC0 is 0x40); an MPEG-1 pack starts
        // with 0010 (0x21 & 0xC0 is 0).
        if ((b_[at + 4] & 0xC0) != 0x40) {
          reason = At(at, "not an MPEG-2 pack header");
          return false;
        }
        at += kPackHeaderSize + (b_[at + 13] & 0x07);  // pack_stuffing_length
        packSeen = true;
        continue;
      }
      if (!packSeen) {
        reason = At(at, "not a program stream");
        return false;
      }
      if (b_.size() - at < 6) {
        reason = At(at, "packet cut short");
        return false;
      }
      // The length counts from behind its own field, hence the 6. Bytes 07 EC are 2028, so the
      // packet ends 2034 bytes after its start code begins. A length of 0 is not taken as
      // open-ended: end is then at + 6, and Packet refuses it as too short.
      const std::size_t end = at + 6 + ((std::size_t{b_[at + 4]} << 8) | b_[at + 5]);  // PES_packet_length
      if (end > b_.size()) {
        reason = At(at, "packet cut short");
        return false;
      }
      if (id == kVideoStream || id == kPrivateStream1) {
        if (!Packet(id, at, end, out, reason)) return false;
      } else if (id >= kFirstMpegAudioStream && id <= kLastMpegAudioStream) {
        reason = At(at, "MPEG audio (stream " + Hex(id) + ")");
        return false;
      } else if (id > kVideoStream && id <= kLastVideoStream) {
        reason = At(at, "a second video stream (" + Hex(id) + ")");
        return false;
      }
      // The system header, padding, private stream 2 (the NAV packs' PCI
      // and DSI) and any other stream are passed over.
      at = end;
    }
    if (out.video.size == 0) {
      reason = "program stream: no video";
      return false;
    }
    return true;
  }

 private:
  // Expects the start code and length to be checked and end to lie within the file. Returns true
  // for packets it passes over as well; false always comes with a reason.
  bool Packet(uint8_t id, std::size_t at, std::size_t end, Walked& out, std::string& reason) {
    if (end - at < 9 || (b_[at + 6] & 0xC0) != 0x80) {
      reason = At(at, "not an MPEG-2 PES packet");
      return false;
    }
    if (b_[at + 6] & 0x30) {  // PES_scrambling_control
      reason = At(at, "scrambled");
      return false;
    }
    // 2 means a PTS, 3 a PTS and a DTS, so testing bit 1 finds the PTS in both cases.
    const int ptsDtsFlags = b_[at + 7] >> 6;
    const std::size_t headerLength = b_[at + 8];  // PES_header_data_length
    // Nine fixed bytes, then the optional fields: with only a PTS, the header data is 5 bytes and
    // the payload starts at at + 14.
    std::size_t payload = at + 9 + headerLength;
    if (payload > end) {
      reason = At(at, "PES header longer than its packet");
      return false;
    }
    TimedPayload timed;
    // A PTS takes 5 bytes. If the header data is shorter than that, the time stays -1 rather than
    // being read out of the payload.
    if ((ptsDtsFlags & 2) && headerLength >= 5) timed.pts = static_cast<int64_t>(ReadTimestamp(&b_[at + 9]));
    if (id == kVideoStream) {
      // Taken before AddPiece, which moves the size on past this payload.
      timed.streamOffset = out.video.size;
      timed.size = static_cast<int64_t>(end - payload);
      // Only the first GOP's times are used later. Its bound of 18 pictures of 224 KiB is 4032
      // KiB, so the 8 MiB limit keeps them all while the list stays short on a long film.
      if (timed.pts >= 0 && timed.size > 0 && timed.streamOffset < kFirstGopBytesBound) out.videoTimes.push_back(timed);
      AddPiece(out.video, payload, end - payload);
      return true;
    }
    // An empty payload has no substream id to look at.
    if (payload == end) return true;
    const int substream = b_[payload];
    if (substream >= kFirstSubpictureSubstream && substream <= kLastSubpictureSubstream) return true;
    const bool ac3 = substream >= kFirstAc3Substream && substream <= kLastAc3Substream;
    const bool lpcm = substream >= kFirstLpcmSubstream && substream <= kLastLpcmSubstream;
    if (!ac3 && !lpcm) {
      reason = At(at, "private stream 1 substream " + Hex(substream) + " (neither AC-3 nor LPCM)");
      return false;
    }
    const std::size_t header = lpcm ? kLpcmSubstreamHeader : kAc3SubstreamHeader;
    if (end - payload < header) {
      reason = At(at, "audio packet cut short");
      return false;
    }
    // New streams go to the back, so the order of first appearance becomes the order of the
    // title's audio streams.
    auto source = std::find_if(out.audio.begin(), out.audio.end(),
                               [&](const AudioSource& a) { return a.substream == substream; });
    if (source == out.audio.end()) {
      if (out.audio.size() == static_cast<std::size_t>(film::kMaxAudioStreams)) {
        reason = At(at, "more than 8 audio streams");
        return false;
      }
      AudioSource added;
      added.substream = substream;
      added.lpcm = lpcm;
      // The first packet sets the format the others are held to. It passes the comparison below by
      // itself, but its upper four bits are still tested.
      added.lpcmFormat = lpcm ? b_[payload + 5] : 0;
      out.audio.push_back(std::move(added));
      source = out.audio.end() - 1;
    }
    if (lpcm) {
      // 0x01 (16 bits, 48 kHz, two channels) passes; 0x11 has another sampling frequency and is
      // refused. A change in the number of channels midway would alter the size of a sample, and
      // offsets are computed from one size for the whole stream.
      const uint8_t format = b_[payload + 5];
      // quantization_word_length 0 (16 bits), audio_sampling_frequency 0 (48 kHz)
      if ((format & 0xF0) != 0 || format != source->lpcmFormat) {
        reason = At(at, "LPCM other than 16 bits at 48 kHz in one number of channels");
        return false;
      }
    }
    // Offset and size leave out the substream header, as the piece added below does; the two must
    // agree for the time to point at the right byte.
    timed.streamOffset = source->pieces->size;
    timed.size = static_cast<int64_t>(end - payload - header);
    timed.firstAccessUnit = (b_[payload + 2] << 8) | b_[payload + 3];  // first_access_unit_pointer
    if (timed.pts >= 0 && timed.size > 0 && !source->firstTimed) source->firstTimed = timed;
    AddPiece(*source->pieces, payload + header, end - payload - header);
    return true;
  }

  std::span<const uint8_t> b_;
  const InPlaceRequest& request_;
  const MappedFile* window_;
};

// The pieces of bytes [begin, end) of a stream.
std::shared_ptr<film::StreamPieces> Slice(const film::StreamPieces& whole, int64_t begin, int64_t end) {
  // Finds the last piece that starts at or before begin and clips from there. With pieces at 0,
  // 2000 and 4000 of a 5000-byte stream, [2500, 4200) gives 1500 bytes from the second and 200
  // from the third. Offsets in the result count from begin, so they restart at 0.
  auto part = std::make_shared<film::StreamPieces>();
  const auto& pieces = whole.pieces;
  auto p = std::upper_bound(pieces.begin(), pieces.end(), begin,
                            [](int64_t at, const film::StreamPiece& piece) { return at < piece.streamOffset; });
  if (p != pieces.begin()) --p;
  for (; p != pieces.end() && p->streamOffset < end; ++p) {
    const int64_t pieceEnd = p + 1 != pieces.end() ? (p + 1)->streamOffset : whole.size;
    const int64_t from = std::max(begin, p->streamOffset), to = std::min(end, pieceEnd);
    if (to <= from) continue;
    part->pieces.push_back({p->fileOffset + (from - p->streamOffset), part->size});
    part->size += to - from;
  }
  return part;
}

// av_rescale's rounding: to the nearest, halves away from zero.
int64_t RescaleNearest(int64_t value, int64_t by, int64_t over) {
  // Integer division cuts toward zero, so half the divisor is added first, and a negative product
  // is rounded by its absolute value. One tick is 0.53 of a sample at 48 kHz: 1 gives 1, and -1
  // gives -1.
  const int64_t product = value * by;
  return product >= 0 ? (product + over / 2) / over : -((-product + over / 2) / over);
}

// The outcome of one pass over the video. The GOP offsets are matched by index with the GOPs the
// check records, so the two lists must be equally long before they are used together.
struct VideoFacts {
  film::DvdVideoCheck check;
  VideoElementaryStream es;
  std::vector<int64_t> gopOffsets;  // stream offset of every GOP header
  int64_t firstShown = -1;          // the first GOP's earliest presentation time, -1 when none has one
};

// The video read once: the multiplexer's reading of it (its access units),
// and every start code through the checks as it goes.
bool ReadVideo(const ElementaryBytes& video, VideoFacts& facts, std::string& reason, const MappedFile* window,
               const std::function<bool()>& cancelled) {
  std::string error;
  std::size_t nextCheck = kCancelCheckBytes;
  try {
    // The two callbacks cannot return a stop signal here, so a cancel request and a refusal by the
    // check leave the reading as exceptions, both caught below.
    const bool read = ReadVideoElementaryStream(
        video, facts.es, error,
        [&](std::size_t at) {
          // The reading counts in video bytes, while the window is let go by file position, so the
          // offset is translated first.
          if (window) window->ReleaseBefore(video.FileOffset(at));
          if (at < nextCheck) return;
          nextCheck = at + kCancelCheckBytes;
          if (cancelled && cancelled()) throw ReadingCancelled{};
        },
        [&](std::size_t at, uint8_t code, const uint8_t* body, std::size_t left) {
          if (code == kGroupStartCode) facts.gopOffsets.push_back(static_cast<int64_t>(at));
          facts.check.StartCode(code, body, left);
        });
    if (!read) {
      reason = error;
      return false;
    }
    // Must come after the last start code and before anything takes counts or GOPs from the check.
    facts.check.Finish();
    // The end code is itself 4 bytes long. In a video of 1000 bytes, one at 996 is the true end;
    // one at 500 leaves 496 bytes behind it.
    if (facts.es.sequenceEndOffset + 4 < video.size()) {
      // What follows would not be multiplexed.
      reason = "video stream, byte " + std::to_string(facts.es.sequenceEndOffset) +
               ": a sequence end code before the end of the video";
      return false;
    }
  } catch (const film::NotRemultiplexable& refused) {
    reason = std::string("video stream: ") + refused.what();
    return false;
  } catch (const ReadingCancelled&) {
    reason.clear();
    return false;
  }
  return true;
}

// The first GOP's earliest time as the demuxer would hand it on: a
// packet's PTS belongs to the first picture (with the sequence and GOP
// headers before it) that begins in it.
int64_t FirstShown(const VideoElementaryStream& es, const std::vector<TimedPayload>& times) {
  // Pictures are stored in decoding order, so the first one stored need not be the first shown:
  // times of 9009, 3003 and 6006 give 3003. Units and packets are both in stream order, so one
  // forward pass over each is enough.
  int64_t first = -1;
  std::size_t next = 0;
  int gops = 0;
  for (const VideoAccessUnit& unit : es.units) {
    // The first GOP start counts as 1 and goes on; the second ends the search.
    if (unit.gopStart && ++gops > 1) break;
    const int64_t offset = static_cast<int64_t>(unit.offset);
    while (next < times.size() && times[next].streamOffset + times[next].size <= offset) ++next;
    // A time is used up by the first picture that begins in its packet. If pictures start at 0 and
    // 1500 in a packet covering 0 to 2000, the second one gets no time.
    if (next < times.size() && times[next].streamOffset <= offset) {
      const int64_t pts = times[next++].pts;
      first = first < 0 ? pts : std::min(first, pts);
    }
  }
  return first;
}

// The audio stream as the title carries it: from the first frame (sample)
// that has a time, aligned to the first picture, cut at the title's end.
bool TitleAudio(const AudioSource& source, std::span<const uint8_t> film, const MappedFile* window, int64_t videoStart,
                int64_t durationTicks, const std::string& filmPath, film::AudioStreamInfo& info,
                std::shared_ptr<const Ac3ElementaryStream>& frames, std::string& reason) {
  const std::string name = "audio stream " + Hex(source.substream) + ": ";
  if (!source.firstTimed) {
    reason = name + "no packet with a time";
    return false;
  }
  const TimedPayload& first = *source.firstTimed;
  info.file = filmPath;
  info.sampleRate = static_cast<int>(kAudioSampleRate);
  info.language.clear();
  // Negative when the sound starts before the first picture, positive when after.
  const int64_t offset = first.pts - videoStart;
  if (source.lpcm) {
    const int channels = (source.lpcmFormat & 0x07) + 1;  // number_of_audio_channels - 1
    const int64_t sampleBytes = 2 * int64_t{channels};
    // In samples, rounded to the nearest. For two channels, an offset of -3000 ticks is -1600
    // samples, and the beginning moves on by 6400 bytes.
    const int64_t lead = RescaleNearest(offset, kAudioSampleRate, kTicksPerSecond);
    int64_t begin = first.streamOffset;
    if (lead < 0) begin += -lead * sampleBytes;
    if (lead > 0) info.startOffsetTicks = offset;
    if (info.startOffsetTicks > kMaxLateSoundTicks) {
      reason = name + "starts more than 30 frames after the first picture";
      return false;
    }
    // The samples that fill the rest of the title, rounded up: 3003 ticks are 1601.6 samples, so
    // 1602 are needed. Sound that would start after the title's end needs 0 and is refused below.
    const int64_t needed =
        (std::max<int64_t>(0, durationTicks - info.startOffsetTicks) * kAudioSampleRate + kTicksPerSecond - 1) /
        kTicksPerSecond;
    int64_t end = std::min(source.pieces->size, begin + needed * sampleBytes);
    // Leaves out a sample cut off at the end: 1003 bytes of two-channel sound become 1000. The max
    // covers a beginning already moved past the end of the stream.
    end -= std::max<int64_t>(0, end - begin) % sampleBytes;
    if (end <= begin) {
      reason = name + "no sound within the title";
      return false;
    }
    info.coding = film::AudioCoding::Lpcm;
    info.channels = channels;
    info.lfe = false;
    info.bitRate = static_cast<int>(kAudioSampleRate * 16 * channels);
    info.inPlace = Slice(*source.pieces, begin, end);
    return true;
  }
  // The first frame: where the first access unit pointer says (it counts
  // from its own last byte: 1 is the payload's first byte), else, as a
  // parser would find it, at the first sync word in the packet (a film cut
  // by stream copy opens with a piece of a frame its pointer does not skip).
  int64_t frameStart = -1;
  const ElementaryBytes payloads(film, source.pieces);
  // A sync word alone can occur by chance inside a frame, so the sampling frequency code (0 is 48
  // kHz) and the frame size code must fit too.
  auto opensFrame = [&](int64_t at) {
    uint8_t header[5] = {};
    return payloads.CopyUpTo(static_cast<std::size_t>(at), sizeof header, header) == sizeof header &&
           header[0] == 0x0B && header[1] == 0x77 && (header[4] >> 6) == 0 && Ac3FrameBytes48k(header[4] & 0x3F) > 0;
  };
  // A pointer of 0, one past the payload, or one that does not land on a frame header falls
  // through to the search.
  if (first.firstAccessUnit >= 1 && first.firstAccessUnit <= first.size &&
      opensFrame(first.streamOffset + first.firstAccessUnit - 1))
    frameStart = first.streamOffset + first.firstAccessUnit - 1;
  for (int64_t at = first.streamOffset; frameStart < 0 && at < first.streamOffset + first.size; ++at)
    if (opensFrame(at)) frameStart = at;
  if (frameStart < 0) {
    reason = name + "no AC-3 frame begins in the first packet with a time";
    return false;
  }
  // From here on, frame offsets count from frameStart, not from the beginning of the whole stream.
  const std::shared_ptr<film::StreamPieces> from = Slice(*source.pieces, frameStart, source.pieces->size);
  Ac3ElementaryStream es;
  std::string error;
  const ElementaryBytes bytes(film, from);
  // This pass starts at an earlier place in the file than the last one ended, so the window is
  // emptied first.
  if (window) window->ReleaseAll();
  if (!ReadAc3ElementaryStream(bytes, es, error, [&](std::size_t at) {
        if (window) window->ReleaseBefore(bytes.FileOffset(at));
      })) {
    reason = name + error;
    return false;
  }
  if (es.bitRate > kMaxPassThroughAc3BitRate || es.channels < 1 || es.channels > kMaxAc3Channels) {
    reason = name + "AC-3 of " + std::to_string(es.bitRate) + " bit/s in " + std::to_string(es.channels) +
             " channels, more than a DVD carries as it stands";
    return false;
  }
  // An AC-3 frame holds 1536 samples, so at 48 kHz its size follows from the bit rate: 768 bytes
  // at 192 kbit/s, 1792 at 448. Comparing sizes therefore compares rates.
  for (const Ac3Frame& frame : es.frames)
    if (frame.size != es.frames.front().size) {
      reason = name + "AC-3 frames of more than one rate";
      return false;
    }
  // The offset in frames, to the nearest. With 2880 ticks a frame, -4000 gives -1: one frame is
  // dropped and the sound starts at -1120. -5000 gives -2: two are dropped and it starts at 760. A
  // start that is later than the picture drops nothing and keeps its offset.
  const int64_t whole =
      static_cast<int64_t>(std::llround(static_cast<double>(offset) / static_cast<double>(kAc3FrameTicks)));
  const std::size_t drop = static_cast<std::size_t>(std::max<int64_t>(0, -whole));
  info.startOffsetTicks = whole > 0 ? offset : offset - whole * kAc3FrameTicks;
  if (info.startOffsetTicks > kMaxLateSoundTicks) {
    reason = name + "starts more than 30 frames after the first picture";
    return false;
  }
  // Rounded up so the last frame covers the title's end, and at least one. With a start of -1120
  // and 90000 ticks of title, 91120 ticks take 32 frames.
  const std::size_t needed = static_cast<std::size_t>(
      std::max<int64_t>(1, (durationTicks - info.startOffsetTicks + kAc3FrameTicks - 1) / kAc3FrameTicks));
  // Also catches a stream in which no frame was found, since 0 >= 0 holds.
  if (drop >= es.frames.size()) {
    reason = name + "no sound within the title";
    return false;
  }
  // The index of the last frame kept. As drop is below the count and needed is at least 1, it
  // cannot fall before drop.
  const std::size_t last = std::min(es.frames.size(), drop + needed) - 1;
  info.coding = film::AudioCoding::Ac3;
  info.channels = es.channels;
  info.lfe = es.lfe;
  info.bitRate = es.bitRate;
  info.inPlace = Slice(*from, static_cast<int64_t>(es.frames[drop].offset),
                       static_cast<int64_t>(es.frames[last].offset + es.frames[last].size));
  // The frame table must match the trimmed pieces, which begin at 0, so each offset is reduced by
  // that of the first frame kept.
  auto kept = std::make_shared<Ac3ElementaryStream>();
  kept->bitRate = es.bitRate;
  kept->channels = es.channels;
  kept->lfe = es.lfe;
  for (std::size_t f = drop; f <= last; ++f)
    kept->frames.push_back({es.frames[f].offset - es.frames[drop].offset, es.frames[f].size});
  frames = std::move(kept);
  return true;
}

}  // namespace

std::optional<InPlaceTitle> InPlaceTitleOf(std::span<const uint8_t> film, const InPlaceRequest& request,
                                           std::string& reason, const MappedFile* window) {
  Walked walked;
  Walker walker(film, request, window);
  if (!walker.Run(walked, reason)) return std::nullopt;
  // Shared between the byte view and the title. Only the pieces are moved out of walked; its video
  // times and audio are still needed below.
  auto video = std::make_shared<film::StreamPieces>(std::move(walked.video));
  const ElementaryBytes videoBytes(film, video);
  auto facts = std::make_shared<VideoFacts>();
  if (window) window->ReleaseAll();
  if (!ReadVideo(videoBytes, *facts, reason, window, request.cancelled)) return std::nullopt;
  facts->firstShown = FirstShown(facts->es, walked.videoTimes);
  const film::DvdVideoCheck& check = facts->check;
  // Any code but 3 counts as 4:3 here.
  const film::DisplayAspect aspect =
      check.aspectRatioCode() == kAspect16x9 ? film::DisplayAspect::Wide16x9 : film::DisplayAspect::Standard4x3;
  if (request.aspect && *request.aspect != aspect) {
    reason = "the title is asked for at another aspect than the film's";
    return std::nullopt;
  }
  // The chapter loop uses one index for both lists, so a difference in length would put
  // broken_link on the wrong GOP.
  if (facts->gopOffsets.size() != check.gops().size()) {
    reason = "video stream: GOP headers the reading cannot place";
    return std::nullopt;
  }

  InPlaceTitle read;
  film::TitleStreams& title = read.streams;
  title.remultiplexed = true;
  title.video.file = request.filmHostPath;
  title.video.inPlace = video;
  title.video.aspect = aspect;
  title.video.frameCount = check.pictures();
  title.video.fieldCount = check.fields();
  // Counted in fields, two to a frame, with a half tick rounded up: 3 fields at 3003 ticks a frame
  // would make 4505.
  title.durationTicks = (check.fields() * film::kTicksPerFrame + 1) / 2;
  title.video.maxBitRate = check.bitRate();
  // The average over the title, held to the rate the check reports: 1000000 bytes in 180000 ticks
  // are 4000000 bit/s. The max keeps a title of no length from dividing by zero.
  title.video.bitRate =
      std::min(check.bitRate(), video->size * 8 * kTicksPerSecond / std::max<int64_t>(1, title.durationTicks));
  title.chapterFrames.clear();
  // Pointers into the unit list, which must not grow or shrink while they are in use.
  std::vector<VideoAccessUnit*> gopUnits;
  for (VideoAccessUnit& unit : facts->es.units)
    if (unit.gopStart) gopUnits.push_back(&unit);
  if (gopUnits.size() != check.gops().size()) {
    reason = "video stream: GOP headers the reading cannot place";
    return std::nullopt;
  }
  for (const std::size_t g : film::ChapterGops(check.gops(), request.chapterTicks)) {
    const film::RemuxGop& gop = check.gops()[g];
    title.chapterFrames.push_back(gop.firstPicture);
    // A closed GOP does not refer to the one before it, and one already marked needs no change.
    // For the others, the offset tells the multiplexer which header to alter, and the unit is
    // changed to agree with it.
    if (!gop.closed && !gop.brokenLink) {
      title.video.brokenLinkGops.push_back(facts->gopOffsets[g]);
      gopUnits[g]->brokenLink = true;  // as the multiplexer will write it
    }
  }
  // Without any video time the sound's times are measured from 0.
  const int64_t videoStart = facts->firstShown < 0 ? 0 : facts->firstShown;
  for (const AudioSource& source : walked.audio) {
    if (request.cancelled && request.cancelled()) {
      reason.clear();
      return std::nullopt;
    }
    film::AudioStreamInfo info;
    std::shared_ptr<const Ac3ElementaryStream> frames;
    if (!TitleAudio(source, film, window, videoStart, title.durationTicks, request.filmHostPath, info, frames, reason))
      return std::nullopt;
    // Both lists grow together, with a null entry for LPCM, so index n means the same stream in
    // each.
    title.audio.push_back(std::move(info));
    read.audio.push_back(std::move(frames));
  }
  // Points at the access units but owns the whole VideoFacts, which keeps them alive without a
  // copy.
  read.video = std::shared_ptr<const VideoElementaryStream>(facts, &facts->es);
  return read;
}

// The hooks receive plain pointers, so this title must live until the multiplexer is done with
// them. Clearing first lets the same hooks be filled again without leftovers.
void InPlaceTitle::HandOver(FinishedMuxHooks& hooks) const {
  hooks.readVideo = video.get();
  hooks.readAudio.clear();
  for (const auto& frames : audio) hooks.readAudio.push_back(frames.get());
}

std::optional<InPlaceTitle> ReadInPlaceTitle(const InPlaceRequest& request, std::string& reason) {
  std::string error;
  std::optional<MappedFile> file = MappedFile::Open(request.filmHostPath, error);
  if (!file) {
    reason = request.filmHostPath + ": " + error;
    return std::nullopt;
  }
  // The mapping ends with this function. The title's stream pieces are offsets to be read through
  // the named file, not pointers into the mapping.
  std::optional<InPlaceTitle> title = InPlaceTitleOf(file->bytes(), request, reason, &*file);
  file->ReleaseAll();
  return title;
}

}  // namespace brambling

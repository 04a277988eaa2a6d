#include "mux/finished_title_mux.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>

#include "base/big_endian.h"
#include "base/mpeg2_video_codes.h"
#include "base/sector.h"
#include "mux/ac3_elementary_stream.h"
#include "mux/disc_file_names.h"
#include "mux/elementary_bytes.h"
#include "mux/nav_pack.h"
#include "mux/program_stream.h"
#include "mux/system_target_model.h"
#include "mux/video_elementary_stream.h"
#include "platform/host_files.h"
#include "platform/mapped_file.h"

namespace brambling {
namespace {

constexpr int kNavStream = -1;
constexpr int kVideo = 0;                 // stream index; audio streams follow from 1
constexpr int kPesFixedHeader = 9;        // start code, stream id, length, two flag bytes, header length
constexpr int kSubstreamHeader = 4;       // substream id, frame count, first access unit pointer
constexpr int kLpcmHeaderExtra = 3;       // LPCM: frame number, sample format, dynamic range
constexpr int64_t kLpcmFrameTicks = 150;  // an LPCM frame: 1/600 s, 80 samples at 48 kHz
constexpr int kLpcmFrameSamples = 80;
constexpr int kLpcmFramesPerGroup = 20;         // audio_frame_number counts 0..19
constexpr int kBufferFieldsBytes = 3;           // PES extension flags and P-STD_buffer_scale/size
constexpr int kMaxPesStuffing = 5;              // more spare bytes go into a padding packet
constexpr int64_t kMaxStartDelayTicks = 90000;  // the first picture's decoding time, at most a second in
constexpr int kMaxScheduleAttempts = 24;

// Presentation-time intervals of the search pointers, nearest first
// (0.5 s ... 7.5 s, 10, 30, 60, 120 s).
// clang-format off
constexpr std::array<int64_t, 19> kSearchIntervals = {
    45000,  90000,  135000, 180000, 225000, 270000, 315000, 360000,  405000,   450000,
    495000, 540000, 585000, 630000, 675000, 900000, 2700000, 5400000, 10800000};
// clang-format on
constexpr uint32_t kPointerValid = 0x80000000;
constexpr uint32_t kPointerSkipped = 0x40000000;
constexpr uint32_t kEndOfCell = 0x3FFFFFFF;
constexpr uint32_t kEndOfCellSkipped = 0x7FFFFFFF;
constexpr uint16_t kNoAudioPack = 0x3FFF;

struct AudioInput {
  std::optional<MappedFile> file;  // its own file; none when it lies in the video's film (Input::videoFile)
  ElementaryBytes bytes;
  Ac3ElementaryStream es;  // its frames (LPCM: frames of 80 samples)
  bool lpcm = false;
  int channels = 2;  // LPCM: 16-bit big-endian samples, channels interleaved
  int64_t frameTicks = kAc3FrameTicks;
  int headerBytes() const { return kSubstreamHeader + (lpcm ? kLpcmHeaderExtra : 0); }
  int sampleBytes() const { return lpcm ? 2 * channels : 1; }
};

struct Input {
  std::optional<MappedFile> videoFile;
  ElementaryBytes videoBytes;
  VideoElementaryStream video;
  std::vector<AudioInput> audio;
  std::vector<int64_t> audioOffsets;  // startOffsetTicks per stream
  // Decode-order unit opening each GOP (as read), then each VOBU (whole
  // GOPs, GroupVobus); one past the last unit at the end.
  std::vector<int> vobuFirstUnit;
};

// One pack of the plan: a NAV pack or a stream's bytes [begin, begin + payload).
struct PlannedPack {
  int64_t scr = 0;  // 27 MHz
  int stream = kNavStream;
  int64_t begin = 0;
  int payload = 0;
  bool bufferFields = false;  // P-STD_buffer fields in its PES header
};

struct Plan {
  int64_t startTicks = 0;  // decoding time of the first picture (90 kHz)
  std::vector<PlannedPack> packs;
  std::vector<std::size_t> vobuFirstPack;
};

struct Shape {
  int payload = 0;
  int timestampBytes = 0;  // 0, 5 (PTS) or 10 (PTS and DTS)
  std::size_t firstUnit = 0;
  int unitStarts = 0;  // audio: frames whose sync word lies in the payload
};

class TitleMultiplexer {
 public:
  TitleMultiplexer(Input& in, const film::TitleStreams& streams) : in_(in), streams_(streams) {}

  int64_t VideoPts(const VideoAccessUnit& u, int64_t start) const {
    return start + FieldTicks(u.presentationField + 2);
  }
  int64_t VideoDts(const VideoAccessUnit& u, int64_t start) const { return start + FieldTicks(u.decodingField + 2); }
  int64_t AudioPts(int a, std::size_t frame, int64_t start) const {
    return start + kFrameTicks + in_.audioOffsets[a] +
           static_cast<int64_t>(frame) * in_.audio[static_cast<std::size_t>(a)].frameTicks;
  }

  int StreamCount() const { return 1 + static_cast<int>(in_.audio.size()); }
  int64_t StreamSize(int s) const {
    return s == kVideo ? static_cast<int64_t>(in_.video.units.back().offset + in_.video.units.back().size)
                       : static_cast<int64_t>(in_.audio[s - 1].bytes.size());
  }

  // What the next pack of stream s carries from byte pos on, at most limit bytes.
  Shape ShapeOf(int s, int64_t pos, bool bufferFields, int64_t limit) const {
    Shape shape;
    const int remaining = static_cast<int>(std::min({StreamSize(s) - pos, limit, int64_t{kSectorSize}}));
    const int room = kSectorSize - kPackHeaderSize - kPesFixedHeader - (bufferFields ? kBufferFieldsBytes : 0) -
                     (s == kVideo ? 0 : in_.audio[static_cast<std::size_t>(s - 1)].headerBytes());
    if (s == kVideo) {
      const auto& units = in_.video.units;
      auto it = std::lower_bound(units.begin(), units.end(), static_cast<std::size_t>(pos),
                                 [](const VideoAccessUnit& u, std::size_t p) { return u.pictureOffset < p; });
      int timestamp = 0;
      if (it != units.end() && it->pictureOffset < static_cast<std::size_t>(pos + std::min(room, remaining)))
        timestamp = it->presentationField == it->decodingField ? 5 : 10;
      shape.payload = std::min(room - timestamp, remaining);
      if (timestamp && it->pictureOffset < static_cast<std::size_t>(pos + shape.payload)) {
        shape.timestampBytes = timestamp;
        shape.firstUnit = static_cast<std::size_t>(it - units.begin());
      }
      return shape;
    }
    const AudioInput& audio = in_.audio[static_cast<std::size_t>(s - 1)];
    const auto& frames = audio.es.frames;
    auto it = std::lower_bound(frames.begin(), frames.end(), static_cast<std::size_t>(pos),
                               [](const Ac3Frame& f, std::size_t p) { return f.offset < p; });
    const bool starts = it != frames.end() && it->offset < static_cast<std::size_t>(pos + std::min(room, remaining));
    shape.payload = std::min(room - (starts ? 5 : 0), remaining);
    // LPCM packets hold whole samples of every channel.
    if (shape.payload < remaining) shape.payload -= shape.payload % audio.sampleBytes();
    if (starts && it->offset < static_cast<std::size_t>(pos + shape.payload)) {
      shape.timestampBytes = 5;
      shape.firstUnit = static_cast<std::size_t>(it - frames.begin());
      for (auto f = it; f != frames.end() && f->offset < static_cast<std::size_t>(pos + shape.payload); ++f)
        ++shape.unitStarts;
    }
    return shape;
  }

  // A video pack ends where the next VOBU begins.
  int64_t Limit(int s, const StreamBuffer& b, std::size_t nextVobu) const {
    if (s != kVideo || nextVobu + 1 >= in_.vobuFirstUnit.size()) return INT64_MAX;
    return static_cast<int64_t>(in_.video.units[static_cast<std::size_t>(in_.vobuFirstUnit[nextVobu])].offset) -
           b.sentBytes();
  }

  std::vector<StreamBuffer> Buffers(int64_t start) const {
    std::vector<StreamBuffer> buffers;
    std::vector<StreamBuffer::Unit> units;
    for (const VideoAccessUnit& u : in_.video.units)
      units.push_back({static_cast<int64_t>(u.size), std::min(VideoDts(u, start), VideoPts(u, start)) * 300});
    buffers.emplace_back(kVideoBufferBytes, std::move(units));
    for (std::size_t a = 0; a < in_.audio.size(); ++a) {
      std::vector<StreamBuffer::Unit> frames;
      const auto& es = in_.audio[a].es;
      for (std::size_t f = 0; f < es.frames.size(); ++f)
        frames.push_back({static_cast<int64_t>(es.frames[f].size), AudioPts(static_cast<int>(a), f, start) * 300});
      buffers.emplace_back(kAudioBufferBytes, std::move(frames));
    }
    return buffers;
  }

  // Room for the packs a plan will hold (a 2-hour title has millions): a
  // full pack carries at least kLeastPayload bytes, and each VOBU may end
  // every stream with a short one. Reserved once, the table never grows by
  // doubling and never holds two copies of itself.
  void ReservePacks(Plan& plan) const {
    constexpr int64_t kLeastPayload = kSectorSize - kPackHeaderSize - kPesFixedHeader - kBufferFieldsBytes -
                                      10 /* PTS and DTS */ - kSubstreamHeader - kLpcmHeaderExtra;
    int64_t bytes = 0;
    for (int s = 0; s < StreamCount(); ++s) bytes += StreamSize(s);
    const int64_t vobus = static_cast<int64_t>(in_.vobuFirstUnit.size());
    plan.packs.reserve(static_cast<std::size_t>(bytes / kLeastPayload + vobus * (StreamCount() + 1) + 16));
    plan.vobuFirstPack.reserve(static_cast<std::size_t>(vobus));
  }

  // Earliest-deadline-first over the streams whose buffers have room; a
  // NAV pack opens each VOBU, right before its first video pack. Returns the lateness (27 MHz) of the
  // first pack that cannot arrive in time, or 0 when the plan holds.
  int64_t Schedule(int64_t start, Plan& plan, std::string& where, const std::function<bool()>& cancelled) {
    plan = {};
    plan.startTicks = start;
    ReservePacks(plan);
    std::vector<StreamBuffer> buffers = Buffers(start);
    std::vector<bool> bufferFieldsDue(static_cast<std::size_t>(StreamCount()), true);
    std::size_t nextVobu = 0;
    int64_t t = 0;
    auto emitNav = [&]() {
      plan.vobuFirstPack.push_back(plan.packs.size());
      plan.packs.push_back({t, kNavStream, 0, 0, false});
      t += kPackTransferTime;
      std::fill(bufferFieldsDue.begin(), bufferFieldsDue.end(), true);
      ++nextVobu;
    };
    emitNav();
    for (int64_t round = 1;; ++round) {
      if (cancelled && round % 4096 == 0 && cancelled()) return -1;
      int chosen = -1;
      int64_t chosenTime = INT64_MAX, chosenDeadline = INT64_MAX;
      for (int s = 0; s < StreamCount(); ++s) {
        const StreamBuffer& b = buffers[static_cast<std::size_t>(s)];
        if (b.done()) continue;
        // Video of the next VOBU waits for its NAV pack.
        const bool opensVobu =
            s == kVideo && nextVobu < in_.vobuFirstUnit.size() - 1 &&
            b.sentBytes() == static_cast<int64_t>(in_.video.units[in_.vobuFirstUnit[nextVobu]].offset);
        // (Its pack then runs up to the VOBU after.)
        const Shape shape = ShapeOf(s, b.sentBytes(), opensVobu || bufferFieldsDue[static_cast<std::size_t>(s)],
                                    Limit(s, b, opensVobu ? nextVobu + 1 : nextVobu));
        int64_t when = b.EarliestTime(shape.payload, t);
        if (opensVobu && when != INT64_MAX)
          when = b.EarliestTime(shape.payload, when + kPackTransferTime) - kPackTransferTime;
        const int64_t deadline = b.NextDeadline();
        if (when < chosenTime || (when == chosenTime && deadline < chosenDeadline)) {
          chosen = s;
          chosenTime = when;
          chosenDeadline = deadline;
        }
      }
      if (chosen < 0) break;
      if (chosenTime == INT64_MAX) {
        where = "stream " + std::to_string(chosen) + " cannot enter its buffer";
        return INT64_MAX;
      }
      t = chosenTime;
      StreamBuffer& b = buffers[static_cast<std::size_t>(chosen)];
      if (chosen == kVideo && nextVobu < in_.vobuFirstUnit.size() - 1 &&
          b.sentBytes() == static_cast<int64_t>(in_.video.units[in_.vobuFirstUnit[nextVobu]].offset)) {
        emitNav();
        t = b.EarliestTime(ShapeOf(kVideo, b.sentBytes(), true, Limit(kVideo, b, nextVobu)).payload, t);
      }
      const bool fields = bufferFieldsDue[static_cast<std::size_t>(chosen)];
      const Shape shape = ShapeOf(chosen, b.sentBytes(), fields, Limit(chosen, b, nextVobu));
      const int64_t deadline = b.NextDeadline();
      if (t + kPackTransferTime > deadline) {
        where = (chosen == kVideo ? std::string("video") : "audio stream " + std::to_string(chosen)) + ", VOBU " +
                std::to_string(plan.vobuFirstPack.size()) + ", pack " + std::to_string(plan.packs.size());
        return t + kPackTransferTime - deadline;
      }
      plan.packs.push_back({t, chosen, b.sentBytes(), shape.payload, fields});
      bufferFieldsDue[static_cast<std::size_t>(chosen)] = false;
      b.Send(shape.payload);
      t += kPackTransferTime;
    }
    return 0;
  }

  const Input& in() const { return in_; }
  const film::TitleStreams& streams() const { return streams_; }

 private:
  Input& in_;
  const film::TitleStreams& streams_;
};

// Cell elapsed time as the information files count the playback times:
// clock seconds of 90,000 ticks, then the whole frames (3,003 ticks) of the
// second begun, with the 30 fps flag; held at 99:59:59.29.
BcdTime ElapsedTime(int64_t ticks) {
  const int64_t seconds = std::max<int64_t>(ticks, 0) / 90000;
  if (seconds >= int64_t{100} * 3600) return MakeBcdTime(99, 59, 59, 29);
  return MakeBcdTime(static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                     static_cast<int>(seconds % 60), static_cast<int>(std::max<int64_t>(ticks, 0) % 90000 / 3003));
}

void WriteBufferFields(uint8_t* p, bool video) {
  p[0] = 0x1E;  // PES_private_data_flag 0, pack_header_field_flag 0, sequence counter 0, P-STD_buffer_flag 1, reserved,
                // PES_extension_flag_2 0
  // '01', P-STD_buffer_scale, P-STD_buffer_size: video 232 x 1024, audio 32 x 128.
  const uint32_t field = video ? (0x4000 | 0x2000 | (kVideoBufferBytes / 1024)) : (0x4000 | (kAudioBufferBytes / 128));
  PutBe16(p + 1, field);
}

// The packs of the plan as sectors, the NAV packs filled from the plan's
// times and addresses.
class PackWriter {
 public:
  PackWriter(const TitleMultiplexer& mux, const Plan& plan) : mux_(mux), plan_(plan), in_(mux.in()) {}

  struct VobuInfo {
    std::size_t firstPack = 0, endPack = 0;
    int64_t startPts = 0, endPts = 0;
    int cell = 0;
    std::array<uint32_t, 3> referenceEnd{};
    std::vector<uint16_t> audioSync;
    bool sequenceEnd = false;
  };

  bool Prepare(std::string& error) {
    const std::size_t count = plan_.vobuFirstPack.size();
    vobus_.resize(count);
    const int64_t start = plan_.startTicks;
    for (std::size_t v = 0; v < count; ++v) {
      VobuInfo& info = vobus_[v];
      info.firstPack = plan_.vobuFirstPack[v];
      info.endPack = v + 1 < count ? plan_.vobuFirstPack[v + 1] : plan_.packs.size();
      int64_t first = INT64_MAX, last = INT64_MIN;
      for (int u = in_.vobuFirstUnit[v]; u < in_.vobuFirstUnit[v + 1]; ++u) {
        const VideoAccessUnit& unit = in_.video.units[static_cast<std::size_t>(u)];
        first = std::min(first, unit.presentationField);
        last = std::max(last, unit.presentationField + unit.fields);
      }
      info.startPts = start + FieldTicks(first + 2);
      info.endPts = start + FieldTicks(last + 2);
      info.audioSync.assign(in_.audio.size(), kNoAudioPack);
    }
    vobus_.back().sequenceEnd = in_.video.sequenceEndOffset < in_.videoBytes.size();
    // Reference picture ends and the first audio pack of each stream.
    std::size_t v = 0;
    std::vector<int> refsSeen(count, 0);
    for (std::size_t p = 0; p < plan_.packs.size(); ++p) {
      while (v + 1 < count && p >= vobus_[v + 1].firstPack) ++v;
      const PlannedPack& pack = plan_.packs[p];
      if (pack.stream == kNavStream) continue;
      if (pack.stream > kVideo) {
        uint16_t& sync = vobus_[v].audioSync[static_cast<std::size_t>(pack.stream - 1)];
        if (sync == kNoAudioPack) sync = static_cast<uint16_t>(std::min<std::size_t>(p - vobus_[v].firstPack, 0x3FFE));
        continue;
      }
      // Reference pictures (I, P) of this VOBU that end in this pack.
      const int64_t end = pack.begin + pack.payload;
      for (int u = in_.vobuFirstUnit[v]; u < in_.vobuFirstUnit[v + 1] && refsSeen[v] < 3; ++u) {
        const VideoAccessUnit& unit = in_.video.units[static_cast<std::size_t>(u)];
        if (unit.type == 'B') continue;
        const int64_t unitEnd = static_cast<int64_t>(unit.offset + unit.size);
        const int index = RefIndex(v, u);
        if (index < refsSeen[v]) continue;
        if (unitEnd <= end && unitEnd > pack.begin) {
          vobus_[v].referenceEnd[static_cast<std::size_t>(index)] = static_cast<uint32_t>(p - vobus_[v].firstPack);
          refsSeen[v] = index + 1;
        } else {
          break;
        }
      }
    }
    // Cells: one per chapter, each opening at a VOBU (GroupVobus starts one at every chapter).
    std::vector<int64_t> vobuDisplayIndex(count);
    int64_t shown = 0;
    for (std::size_t g = 0; g < count; ++g) {
      vobuDisplayIndex[g] = shown;
      shown += in_.vobuFirstUnit[g + 1] - in_.vobuFirstUnit[g];
    }
    cellFirstVobu_.clear();
    for (int64_t frame : mux_.streams().chapterFrames) {
      auto it = std::find(vobuDisplayIndex.begin(), vobuDisplayIndex.end(), frame);
      if (it == vobuDisplayIndex.end()) {
        error = "chapter at frame " + std::to_string(frame) + " is not the first picture of a GOP";
        return false;
      }
      const std::size_t g = static_cast<std::size_t>(it - vobuDisplayIndex.begin());
      if (g > 0 && !in_.video.units[static_cast<std::size_t>(in_.vobuFirstUnit[g])].opensGopIndependently()) {
        error = "chapter at frame " + std::to_string(frame) + " opens a GOP that is neither closed nor broken_link";
        return false;
      }
      if (!cellFirstVobu_.empty() && g <= cellFirstVobu_.back()) {
        error = "chapter frames are not ascending";
        return false;
      }
      cellFirstVobu_.push_back(g);
    }
    if (cellFirstVobu_.empty() || cellFirstVobu_[0] != 0) cellFirstVobu_.insert(cellFirstVobu_.begin(), 0);
    for (std::size_t c = 0; c < cellFirstVobu_.size(); ++c) {
      const std::size_t end = c + 1 < cellFirstVobu_.size() ? cellFirstVobu_[c + 1] : count;
      for (std::size_t g = cellFirstVobu_[c]; g < end; ++g) vobus_[g].cell = static_cast<int>(c);
    }
    return true;
  }

  int RefIndex(std::size_t v, int u) const {
    int index = 0;
    for (int k = in_.vobuFirstUnit[v]; k < u; ++k)
      if (in_.video.units[static_cast<std::size_t>(k)].type != 'B') ++index;
    return index;
  }

  const std::vector<VobuInfo>& vobus() const { return vobus_; }
  std::size_t CellCount() const { return cellFirstVobu_.size(); }

  // Search pointers of VOBU i toward step (+1 forward, -1 backward) by
  // presentation time, within its cell; nearest interval first.
  std::array<uint32_t, kSearchPointerCount> SearchPointersOf(std::size_t i, int step) const {
    std::array<uint32_t, kSearchPointerCount> pointers{};
    const int cell = vobus_[i].cell;
    std::size_t previous = i;
    for (int k = 0; k < kSearchPointerCount; ++k) {
      const int64_t reach = kSearchIntervals[static_cast<std::size_t>(k)];
      // The farthest VOBU of the cell whose start lies within reach, at
      // least the neighbour (a VOBU of 15 frames lasts 0.5005 s: the 0.5 s
      // pointer names the next one).
      std::size_t named = i;
      bool beyond = true;  // the cell ends within reach
      for (std::size_t j = i;;) {
        if (step > 0 ? j + 1 >= vobus_.size() : j == 0) break;
        const std::size_t next = step > 0 ? j + 1 : j - 1;
        if (vobus_[next].cell != cell) break;
        const int64_t dt =
            step > 0 ? vobus_[next].startPts - vobus_[i].startPts : vobus_[i].startPts - vobus_[next].startPts;
        if (dt > reach) {
          beyond = false;
          break;
        }
        named = next;
        j = next;
      }
      if (beyond) {
        const std::size_t gap = named > previous ? named - previous : previous - named;
        pointers[static_cast<std::size_t>(k)] = gap > 1 ? kEndOfCellSkipped : kEndOfCell;
        for (++k; k < kSearchPointerCount; ++k) pointers[static_cast<std::size_t>(k)] = kEndOfCell;
        break;
      }
      if (named == i) named = step > 0 ? i + 1 : i - 1;
      const std::size_t gap = named > previous ? named - previous : previous - named;
      const uint32_t offset = static_cast<uint32_t>(step > 0 ? vobus_[named].firstPack - vobus_[i].firstPack
                                                             : vobus_[i].firstPack - vobus_[named].firstPack);
      pointers[static_cast<std::size_t>(k)] = offset | kPointerValid | (gap > 1 ? kPointerSkipped : 0);
      previous = named;
    }
    return pointers;
  }

  void WriteNav(uint8_t* sector, std::size_t v, uint32_t titleSector) const {
    const VobuInfo& info = vobus_[v];
    const PlannedPack& pack = plan_.packs[info.firstPack];
    const int64_t cellStart = vobus_[cellFirstVobu_[static_cast<std::size_t>(info.cell)]].startPts;
    const BcdTime elapsed = ElapsedTime(info.startPts - cellStart);
    PciFields pci;
    pci.navPackSector = titleSector;
    pci.vobuStartTime = static_cast<uint32_t>(info.startPts);
    pci.vobuEndTime = static_cast<uint32_t>(info.endPts);
    pci.sequenceEndTime = info.sequenceEnd ? static_cast<uint32_t>(info.endPts) : 0;
    pci.cellElapsed = elapsed;
    DsiFields dsi;
    dsi.navPackScr = static_cast<uint32_t>(pack.scr / 300);
    dsi.navPackSector = titleSector;
    dsi.vobuEndAddress = static_cast<uint32_t>(info.endPack - info.firstPack - 1);
    dsi.referenceEnd = info.referenceEnd;
    dsi.vobNumber = 1;
    dsi.cellNumber = info.cell + 1;
    dsi.cellElapsed = elapsed;
    dsi.videoStartTime = static_cast<uint32_t>(vobus_.front().startPts);
    dsi.videoEndTime = static_cast<uint32_t>(vobus_.back().endPts);
    const std::array<uint32_t, kSearchPointerCount> forward = SearchPointersOf(v, +1);
    const std::array<uint32_t, kSearchPointerCount> backward = SearchPointersOf(v, -1);
    for (int k = 0; k < kSearchPointerCount; ++k) {
      dsi.search.forward[static_cast<std::size_t>(kSearchPointerCount - 1 - k)] =
          forward[static_cast<std::size_t>(k)];                                                  // fwda: farthest first
      dsi.search.backward[static_cast<std::size_t>(k)] = backward[static_cast<std::size_t>(k)];  // bwda: nearest first
    }
    const bool hasNext = v + 1 < vobus_.size() && vobus_[v + 1].cell == info.cell;
    const bool hasPrevious = v > 0 && vobus_[v - 1].cell == info.cell;
    const uint32_t next = hasNext ? static_cast<uint32_t>(info.endPack - info.firstPack) | kPointerValid : kEndOfCell;
    const uint32_t previous =
        hasPrevious ? static_cast<uint32_t>(info.firstPack - vobus_[v - 1].firstPack) | kPointerValid : kEndOfCell;
    dsi.search.next = next;
    dsi.search.nextWithVideo = hasNext ? next : kNoVobuWithVideo;
    dsi.search.previous = previous;
    dsi.search.previousWithVideo = hasPrevious ? previous : kNoVobuWithVideo;
    WriteNavPack(sector, pci, dsi);
    WriteScr(sector, static_cast<uint64_t>(pack.scr / 300), static_cast<int>(pack.scr % 300));
    // audio_bound: the AC-3 streams the title carries.
    sector[kPackHeaderSize + 9] = static_cast<uint8_t>(in_.audio.size() << 2);
    uint8_t* synci = sector + kDsiDataOffset + 402;
    for (std::size_t a = 0; a < info.audioSync.size(); ++a) PutBe16(synci + 2 * a, info.audioSync[a]);  // a_synca
  }

  void WriteStream(uint8_t* sector, const PlannedPack& pack) const {
    std::memset(sector, 0, kSectorSize);
    WritePackHeader(sector, static_cast<uint64_t>(pack.scr / 300), static_cast<int>(pack.scr % 300));
    const bool video = pack.stream == kVideo;
    const Shape shape = mux_.ShapeOf(pack.stream, pack.begin, pack.bufferFields, pack.payload);
    const int optional = shape.timestampBytes + (pack.bufferFields ? kBufferFieldsBytes : 0);
    const int substreamBytes = video ? 0 : in_.audio[static_cast<std::size_t>(pack.stream - 1)].headerBytes();
    int spare = kSectorSize - kPackHeaderSize - kPesFixedHeader - optional - substreamBytes - pack.payload;
    const int stuffing = spare <= kMaxPesStuffing ? spare : 0;
    spare -= stuffing;
    const int headerLength = optional + stuffing;
    uint8_t* p = sector + kPackHeaderSize;
    const int packetLength = 3 + headerLength + substreamBytes + pack.payload;
    WritePesStart(p, video ? kVideoStream : kPrivateStream1, packetLength);
    p[6] = 0x81;  // '10', not scrambled, priority 0, alignment 0, copyright 0, original_or_copy 1
    const int ptsDtsFlags = shape.timestampBytes == 10 ? 3 : shape.timestampBytes == 5 ? 2 : 0;
    p[7] =
        static_cast<uint8_t>((ptsDtsFlags << 6) | (pack.bufferFields ? 0x01 : 0));  // PTS_DTS_flags, PES_extension_flag
    p[8] = static_cast<uint8_t>(headerLength);                                      // PES_header_data_length
    uint8_t* q = p + 9;
    const int64_t start = plan_.startTicks;
    if (video && shape.timestampBytes) {
      const VideoAccessUnit& u = in_.video.units[shape.firstUnit];
      WriteTimestamp(q, shape.timestampBytes == 10 ? kPtsWithDtsPrefix : kPtsOnlyPrefix,
                     static_cast<uint64_t>(mux_.VideoPts(u, start)));  // PTS
      q += 5;
      if (shape.timestampBytes == 10) {
        WriteTimestamp(q, kDtsPrefix, static_cast<uint64_t>(mux_.VideoDts(u, start)));  // DTS
        q += 5;
      }
    } else if (shape.timestampBytes) {
      WriteTimestamp(q, kPtsOnlyPrefix, static_cast<uint64_t>(mux_.AudioPts(pack.stream - 1, shape.firstUnit, start)));
      q += 5;
    }
    if (pack.bufferFields) {
      WriteBufferFields(q, video);
      q += kBufferFieldsBytes;
    }
    std::memset(q, 0xFF, static_cast<std::size_t>(stuffing));  // stuffing_byte
    q += stuffing;
    const ElementaryBytes* bytes;
    const MappedFile* file;
    if (video) {
      bytes = &in_.videoBytes;
      file = &*in_.videoFile;
    } else {
      const AudioInput& audio = in_.audio[static_cast<std::size_t>(pack.stream - 1)];
      bytes = &audio.bytes;
      file = audio.file ? &*audio.file : &*in_.videoFile;
      q[0] = static_cast<uint8_t>((audio.lpcm ? kFirstLpcmSubstream : kFirstAc3Substream) + pack.stream -
                                  1);                 // substream id
      q[1] = static_cast<uint8_t>(shape.unitStarts);  // number of frame headers
      // Counted from the pointer's last byte (LPCM's three header bytes lie between).
      const uint32_t pointer =
          shape.unitStarts
              ? static_cast<uint32_t>(audio.es.frames[shape.firstUnit].offset - pack.begin + audio.headerBytes() - 3)
              : 0;
      PutBe16(q + 2, pointer);  // first access unit pointer
      if (audio.lpcm) {
        // The frame the packet's first byte belongs to.
        const std::size_t frame = static_cast<std::size_t>(pack.begin) / audio.es.frames[0].size;
        q[4] = static_cast<uint8_t>(frame % kLpcmFramesPerGroup);  // emphasis 0, mute 0, audio_frame_number
        q[5] = static_cast<uint8_t>(audio.channels - 1);           // 16 bits, 48 kHz, number_of_audio_channels - 1
        q[6] = 0x80;                                               // dynamic_range_control: none
      }
      q += audio.headerBytes();
    }
    bytes->Copy(static_cast<std::size_t>(pack.begin), static_cast<std::size_t>(pack.payload), q);
    // Each stream's packs go forward through it (each stream maps the file for itself).
    file->ReleaseBefore(bytes->FileOffset(static_cast<std::size_t>(pack.begin)));
    q += pack.payload;
    if (spare > 0) WritePaddingPacket(q, spare - 6);
  }

 private:
  const TitleMultiplexer& mux_;
  const Plan& plan_;
  const Input& in_;
  std::vector<VobuInfo> vobus_;
  std::vector<std::size_t> cellFirstVobu_;
};

// VOBUs of whole GOPs: a new one at every chapter start and once the one
// being filled lasts 0.4 s, never past 1.0 s; a GOP too short to be a VOBU
// of 0.4 s before a chapter start or the end joins the one before when it
// fits (a GOP of 15 frames is a VOBU of its own).
bool GroupVobus(const film::TitleStreams& streams, Input& in, std::string& error) {
  constexpr int64_t kFullFields = 24;  // 0.4004 s
  constexpr int64_t kMaxFields = 59;   // 0.984 s
  const std::vector<int>& gops = in.vobuFirstUnit;
  const std::size_t count = gops.size() - 1;
  std::vector<int64_t> gopFields(count, 0);
  std::vector<bool> chapterStart(count, false);
  const std::vector<int64_t>& marks = streams.chapterFrames;
  std::size_t chapter = 0;
  int64_t shown = 0;
  for (std::size_t g = 0; g < count; ++g) {
    for (int u = gops[g]; u < gops[g + 1]; ++u) gopFields[g] += in.video.units[static_cast<std::size_t>(u)].fields;
    while (chapter < marks.size() && marks[chapter] < shown) {
      error = "chapter at frame " + std::to_string(marks[chapter]) +
              (chapter > 0 && marks[chapter] <= marks[chapter - 1] ? ": chapter frames are not ascending"
                                                                   : " is not the first picture of a GOP");
      return false;
    }
    if (chapter < marks.size() && marks[chapter] == shown) {
      if (g > 0 && !in.video.units[static_cast<std::size_t>(gops[g])].opensGopIndependently()) {
        error = "chapter at frame " + std::to_string(shown) + " opens a GOP that is neither closed nor broken_link";
        return false;
      }
      chapterStart[g] = true;
      ++chapter;
    }
    shown += gops[g + 1] - gops[g];
  }
  if (chapter < marks.size()) {
    error = "chapter at frame " + std::to_string(marks[chapter]) + " is past the title's end";
    return false;
  }
  std::vector<int> vobus;
  int64_t fields = 0;
  for (std::size_t g = 0; g < count; ++g) {
    const bool lastBeforeBoundary = g + 1 == count || chapterStart[g + 1];
    const bool shortTail = lastBeforeBoundary && gopFields[g] < kFullFields && fields + gopFields[g] <= kMaxFields;
    if (vobus.empty() || chapterStart[g] || (fields >= kFullFields && !shortTail) ||
        fields + gopFields[g] > kMaxFields) {
      vobus.push_back(gops[g]);
      fields = 0;
    }
    fields += gopFields[g];
  }
  vobus.push_back(gops.back());
  in.vobuFirstUnit = std::move(vobus);
  return true;
}

// A stream's bytes: its whole file, or the pieces of the film it is read
// from in place. false when the pieces do not lie inside the file.
bool StreamBytesOf(const MappedFile& file, const std::shared_ptr<const film::StreamPieces>& inPlace,
                   ElementaryBytes& bytes) {
  if (!inPlace) {
    bytes = ElementaryBytes(file.bytes());
    return true;
  }
  const int64_t fileSize = static_cast<int64_t>(file.bytes().size());
  const auto& pieces = inPlace->pieces;
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const int64_t begin = pieces[p].streamOffset;
    const int64_t end = p + 1 < pieces.size() ? pieces[p + 1].streamOffset : inPlace->size;
    if ((p == 0 && begin != 0) || end < begin || pieces[p].fileOffset < 0 ||
        pieces[p].fileOffset > fileSize - (end - begin))
      return false;
  }
  if (pieces.empty() && inPlace->size != 0) return false;
  bytes = ElementaryBytes(file.bytes(), inPlace);
  return true;
}

bool LoadInput(const film::TitleStreams& streams, const FinishedMuxHooks& hooks, Input& in, std::string& error) {
  const VideoElementaryStream* readVideo = hooks.readVideo;
  std::string reason;
  in.videoFile = MappedFile::Open(streams.video.file, reason);
  if (!in.videoFile) {
    error = streams.video.file + ": " + reason;
    return false;
  }
  if (!StreamBytesOf(*in.videoFile, streams.video.inPlace, in.videoBytes)) {
    error = streams.video.file + ": the video's pieces lie outside the file";
    return false;
  }
  std::vector<std::pair<std::size_t, uint8_t>> brokenLinks;
  for (const int64_t gop : streams.video.brokenLinkGops)
    if (gop >= 0 && static_cast<std::size_t>(gop) + 8 <= in.videoBytes.size())
      brokenLinks.emplace_back(static_cast<std::size_t>(gop) + 7, kBrokenLinkBit);
  std::sort(brokenLinks.begin(), brokenLinks.end());
  in.videoBytes.SetBits(std::move(brokenLinks));
  const MappedFile& videoFile = *in.videoFile;
  const ElementaryBytes& videoBytes = in.videoBytes;
  if (readVideo) {
    in.video = *readVideo;
  } else if (!ReadVideoElementaryStream(in.videoBytes, in.video, error, [&videoFile, &videoBytes](std::size_t at) {
               videoFile.ReleaseBefore(videoBytes.FileOffset(at));
             })) {
    error = streams.video.file + ": " + error;
    return false;
  }
  videoFile.ReleaseAll();  // the packs read it again from the start
  if (in.video.sequenceEndOffset + 4 < in.videoBytes.size()) {
    // The pictures after it would be lost from the title.
    error = streams.video.file + ": video stream, byte " + std::to_string(in.video.sequenceEndOffset) +
            ": a sequence end code before the end of the stream";
    return false;
  }
  const VideoSequenceInfo& seq = in.video.sequence;
  if (seq.width != 720 || seq.height != 480 || seq.frameRateCode != 4) {
    error = streams.video.file + ": not 720 x 480 at 29.97 frames per second";
    return false;
  }
  if (streams.audio.size() > static_cast<std::size_t>(film::kMaxAudioStreams)) {
    error = "more than 8 audio streams";
    return false;
  }
  for (const film::AudioStreamInfo& info : streams.audio) {
    if (info.coding == film::AudioCoding::Lpcm &&
        (info.sampleRate != 48000 || info.channels < 1 || info.channels > 8)) {
      error = info.file + ": LPCM is multiplexed at 48 kHz with 1 to 8 channels";
      return false;
    }
    if (info.startOffsetTicks < -static_cast<int64_t>(kFrameTicks) || info.startOffsetTicks > kFrameTicks * 30) {
      error = info.file + ": start offset out of range";
      return false;
    }
    AudioInput audio;
    // Sound read in place from the video's film shares its mapping: the
    // streams go forward through the film side by side, within a second
    // of each other, well inside the window a release keeps.
    if (!info.inPlace || !streams.video.inPlace || info.file != streams.video.file) {
      audio.file = MappedFile::Open(info.file, reason);
      if (!audio.file) {
        error = info.file + ": " + reason;
        return false;
      }
    }
    const MappedFile& mapping = audio.file ? *audio.file : *in.videoFile;
    if (!StreamBytesOf(mapping, info.inPlace, audio.bytes)) {
      error = info.file + ": the audio's pieces lie outside the file";
      return false;
    }
    if (info.coding == film::AudioCoding::Lpcm) {
      audio.lpcm = true;
      audio.channels = info.channels;
      audio.frameTicks = kLpcmFrameTicks;
      const std::size_t frameBytes = static_cast<std::size_t>(kLpcmFrameSamples * audio.sampleBytes());
      if (audio.bytes.size() == 0 || audio.bytes.size() % static_cast<std::size_t>(audio.sampleBytes()) != 0) {
        error = info.file + ": not whole 16-bit samples of " + std::to_string(info.channels) + " channels";
        return false;
      }
      for (std::size_t at = 0; at < audio.bytes.size(); at += frameBytes)
        audio.es.frames.push_back({at, std::min(frameBytes, audio.bytes.size() - at)});
    } else if (const std::size_t a = in.audio.size(); a < hooks.readAudio.size() && hooks.readAudio[a]) {
      audio.es = *hooks.readAudio[a];
      const Ac3Frame& last = audio.es.frames.empty() ? Ac3Frame{} : audio.es.frames.back();
      if (last.offset + last.size != audio.bytes.size()) {
        error = info.file + ": the AC-3 frames read do not cover the stream";
        return false;
      }
    } else {
      const MappedFile& audioFile = mapping;
      const ElementaryBytes& audioBytes = audio.bytes;
      if (!ReadAc3ElementaryStream(audio.bytes, audio.es, error, [&audioFile, &audioBytes](std::size_t at) {
            audioFile.ReleaseBefore(audioBytes.FileOffset(at));
          })) {
        error = info.file + ": " + error;
        return false;
      }
      audioFile.ReleaseAll();
    }
    in.audio.push_back(std::move(audio));
    in.audioOffsets.push_back(info.startOffsetTicks);
  }
  for (std::size_t u = 0; u < in.video.units.size(); ++u)
    if (in.video.units[u].gopStart) in.vobuFirstUnit.push_back(static_cast<int>(u));
  in.vobuFirstUnit.push_back(static_cast<int>(in.video.units.size()));
  for (std::size_t g = 0; g + 1 < in.vobuFirstUnit.size(); ++g) {
    if (!in.video.units[static_cast<std::size_t>(in.vobuFirstUnit[g])].sequenceHeader) {
      error = streams.video.file + ": GOP " + std::to_string(g) + " has no sequence header before it";
      return false;
    }
  }
  return GroupVobus(streams, in, error);
}

}  // namespace

FinishedMuxStatus MultiplexFinishedTitle(const film::TitleStreams& streams,
                                         const std::function<bool(int vobFile, const uint8_t* sector)>& sink,
                                         FinishedTitleLayout& layout, const FinishedMuxHooks& hooks,
                                         std::string& error) {
  return MultiplexFinishedTitleInRuns(
      streams,
      [&sink](int vobFile, const uint8_t* sectors, std::size_t count) {
        for (std::size_t s = 0; s < count; ++s)
          if (!sink(vobFile, sectors + s * kSectorSize)) return false;
        return true;
      },
      layout, hooks, error);
}

FinishedMuxStatus MultiplexFinishedTitleInRuns(const film::TitleStreams& streams, const SectorRunSink& sink,
                                               FinishedTitleLayout& layout, const FinishedMuxHooks& hooks,
                                               std::string& error) {
  layout = {};
  Input in;
  if (!LoadInput(streams, hooks, in, error)) return FinishedMuxStatus::Failed;
  TitleMultiplexer mux(in, streams);
  // The first picture's decoding time: late enough for its bytes, then
  // later while a pack would arrive after its unit's decoding time.
  const int64_t firstPackets =
      static_cast<int64_t>(in.video.units[0].size) / 2000 + 2 + 2 * static_cast<int64_t>(in.audio.size());
  int64_t start = (firstPackets * kPackTransferTime) / 300 + 1;
  Plan plan;
  std::string where;
  for (int attempt = 0;; ++attempt) {
    const int64_t late = mux.Schedule(start, plan, where, hooks.cancelled);
    if (late < 0) return FinishedMuxStatus::Cancelled;
    if (late == 0) break;
    if (late == INT64_MAX || attempt + 1 >= kMaxScheduleAttempts || start >= kMaxStartDelayTicks) {
      error = "the streams do not fit the mux rate of 10.08 Mbit/s (" + where + " arrives late)";
      return FinishedMuxStatus::Failed;
    }
    start = std::min(kMaxStartDelayTicks, start + std::max<int64_t>(kFrameTicks, late / 300 + 1));
  }
  PackWriter writer(mux, plan);
  if (!writer.Prepare(error)) return FinishedMuxStatus::Failed;
  const auto& vobus = writer.vobus();
  // VOB files: split before a VOBU that would pass the file's limit.
  int file = 0;
  uint32_t fileSectors = 0;
  // The packs are written where the sink takes them from, a run at a time.
  std::vector<uint8_t> run(kSectorRun * kSectorSize);
  std::size_t inRun = 0;
  auto handOn = [&] {
    const bool taken = inRun == 0 || sink(file, run.data(), inRun);
    inRun = 0;
    if (!taken) error = "the VOB file cannot be written";
    return taken;
  };
  auto nextSector = [&] { return run.data() + inRun * kSectorSize; };
  auto written = [&] { return ++inRun < kSectorRun || handOn(); };
  layout.cells.resize(writer.CellCount());
  for (std::size_t v = 0; v < vobus.size(); ++v) {
    if (hooks.cancelled && hooks.cancelled()) return FinishedMuxStatus::Cancelled;
    const auto& info = vobus[v];
    const uint32_t size = static_cast<uint32_t>(info.endPack - info.firstPack);
    if (fileSectors + size > hooks.vobFileSectorLimit && fileSectors > 0) {
      if (!handOn()) return FinishedMuxStatus::Failed;
      layout.vobFileSectors.push_back(fileSectors);
      fileSectors = 0;
      if (++file >= kMaxTitleVobFiles) {
        error = "the title needs more than 9 VOB files";
        return FinishedMuxStatus::Failed;
      }
    }
    const uint32_t first = static_cast<uint32_t>(info.firstPack);
    writer.WriteNav(nextSector(), v, first);
    if (!written()) return FinishedMuxStatus::Failed;
    for (std::size_t p = info.firstPack + 1; p < info.endPack; ++p) {
      writer.WriteStream(nextSector(), plan.packs[p]);
      if (!written()) return FinishedMuxStatus::Failed;
    }
    fileSectors += size;
    layout.vobus.push_back({first, first + size - 1, info.startPts, info.endPts, info.cell});
    FinishedCell& cell = layout.cells[static_cast<std::size_t>(info.cell)];
    if (v == 0 || vobus[v - 1].cell != info.cell) {
      cell.firstSector = first;
      cell.startPts = info.startPts;
      cell.vobId = 1;
      cell.cellId = info.cell + 1;
    }
    cell.lastVobuStartSector = first;
    cell.lastSector = first + size - 1;
    cell.endPts = info.endPts;
    if (hooks.progress) hooks.progress(static_cast<int>(v + 1), static_cast<int>(vobus.size()));
  }
  if (!handOn()) return FinishedMuxStatus::Failed;
  layout.vobFileSectors.push_back(fileSectors);
  layout.firstPts = vobus.front().startPts;
  layout.durationTicks = vobus.back().endPts - vobus.front().startPts;
  layout.streams = streams;
  return FinishedMuxStatus::Done;
}

FinishedMuxStatus WriteFinishedTitleVobs(const film::TitleStreams& streams, const std::string& hostFolder,
                                         int vtsNumber, FinishedTitleLayout& layout, const FinishedMuxHooks& hooks,
                                         std::string& error) {
  if (vtsNumber < 1 || vtsNumber > 99) {
    error = "title set number out of range";
    return FinishedMuxStatus::Failed;
  }
  std::vector<std::string> paths;
  std::optional<HostFileWriter> out;
  auto sink = [&](int file, const uint8_t* sectors, std::size_t count) {
    if (file >= static_cast<int>(paths.size())) {
      if (out && !out->Close()) return false;
      out.reset();
      paths.push_back(hostFolder + "/" + TitleSetFileName(vtsNumber, file + 1, "VOB"));
      std::optional<HostFile> created = HostFile::CreateForWriting(paths.back());
      if (!created) return false;
      out.emplace(std::move(*created));
    }
    return out->Write(sectors, count * kSectorSize);
  };
  FinishedMuxStatus status = MultiplexFinishedTitleInRuns(streams, sink, layout, hooks, error);
  if (status == FinishedMuxStatus::Done && out && !out->Close()) {
    error = paths.back() + ": cannot be written";
    status = FinishedMuxStatus::Failed;
  }
  out.reset();
  if (status != FinishedMuxStatus::Done) {
    if (status == FinishedMuxStatus::Failed && error == "the VOB file cannot be written" && !paths.empty())
      error = paths.back() + ": cannot be written";
    for (const std::string& path : paths) DeleteHostFile(path);
    layout = {};
  }
  return status;
}

}  // namespace brambling

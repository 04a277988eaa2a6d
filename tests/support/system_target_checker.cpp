/*
 * Replays DVD program stream packs against the decoder buffers they declare and compares the
 * navigation data with the pictures found. CheckSystemTargetModel cuts the bytes where the VOB id
 * changes and gives each piece to a new Checker. That reads the packs into joined elementary
 * streams, cuts these into pictures and audio frames with times, replays arrival and buffer
 * occupancy, and last checks the VOBUs. Each stage uses what the earlier ones collected, so the
 * first violation ends the run. CheckTimeMap then works on the VOBU list of a report.
 */
#include "support/system_target_checker.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

namespace brambling::test {
namespace {

constexpr int kSector = 2048;
constexpr int64_t kClock = 27000000;
constexpr int64_t kMuxUnitsPerSecond = 50;  // program_mux_rate counts 50 bytes per second
// 25200 x 50 is 1,260,000 bytes per second, so a 2048-byte pack lasts 43,885.7 ticks of 27 MHz and
// the SCR must advance by at least 43,886 from pack to pack.
constexpr int64_t kDvdMuxRate = 25200;
constexpr uint32_t kEndOfCell = 0x3FFFFFFF;

// The 33 bits lie in five bytes as 3 + 8 + 7 + 8 + 7, with marker bits between them that the
// shifts and masks drop.
int64_t Timestamp(const uint8_t* p) {
  return (int64_t{(p[0] >> 1) & 0x07} << 30) | (int64_t{p[1]} << 22) | (int64_t{p[2] >> 1} << 15) |
         (int64_t{p[3]} << 7) | (p[4] >> 1);
}
uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// One run of a stream's bytes inside one pack.
struct Chunk {
  int64_t esStart = 0;
  int64_t length = 0;
  uint32_t sector = 0;
  int64_t scr = 0;       // 27 MHz
  int packOffset = 0;    // of the chunk's first byte within the pack
  int64_t capacity = 0;  // declared P-STD buffer size in force, 0 none
};

// Times in 90 kHz ticks; -1 means the packet carried none.
struct Mark {
  int64_t pts = -1;
  int64_t dts = -1;
};

// The payloads of one stream joined end to end. Packet borders survive only in chunks, whose
// esStart values ascend because packets are appended in file order; ChunkOf relies on that.
struct Stream {
  int lpcmChannels = 0;  // an LPCM stream's channels, else 0
  std::vector<uint8_t> es;
  std::vector<Chunk> chunks;
  std::map<int64_t, Mark> marks;  // by ES offset of the access unit they stamp
  // The latest declaration. It is copied into each chunk, so a later change does not alter the
  // limit for bytes that came before.
  int64_t capacity = 0;
};

struct Unit {
  // Half open: end is the begin of the next unit, or the end of the stream's bytes for the last
  // picture.
  int64_t begin = 0, end = 0;  // ES bytes
  int64_t pts = -1, dts = -1;
  // The picture start code itself, which lies after begin when a sequence or GOP header comes
  // first.
  int64_t pictureStart = 0;
  char type = 'I';
  int fields = 2;
  int tref = 0;
  bool gopStart = false;
};

// Filled in two steps by NavPacket: the PCI packet creates the entry, the DSI packet of the same
// pack completes it.
struct Nav {
  uint32_t sector = 0;
  uint32_t pciLbn = 0, dsiLbn = 0;
  int64_t sPtm = 0, ePtm = 0;
  uint32_t vobuEa = 0, nextVobu = 0;
  int cellId = 0;
};

// Good for one Run, since the streams, the units and the report pile up in its members. It keeps a
// reference to bytes, which must outlive it.
class Checker {
 public:
  // bytes: one VOB id's packs (one system clock); base: the sector number of its first pack.
  Checker(const std::vector<uint8_t>& bytes, uint32_t base) : b_(bytes), base_(base) {}

  SystemTargetReport Run() {
    const uint32_t sectors = static_cast<uint32_t>(b_.size() / kSector);
    if (b_.size() % kSector != 0) Fail(sectors, "file size", "not a whole number of 2048-byte sectors");
    for (uint32_t s = 0; s < sectors && r_.ok; ++s) Pack(s);
    if (r_.ok) VideoUnits();
    // The map goes by ascending substream id, so the positions in audioFrames follow that order
    // and not the order of appearance.
    for (auto& [id, stream] : audio_) {
      if (!r_.ok) break;
      AudioUnits(id, stream);
    }
    if (r_.ok) Replay(video_, videoUnits_, "video", r_.peakVideoBytes);
    // All audio streams share peakAudioBytes, which ends up as the largest occupancy of any one of
    // them, not their sum.
    for (auto& [id, stream] : audio_) {
      if (!r_.ok) break;
      Replay(stream, audioUnits_[id], "audio 0x" + Hex(id), r_.peakAudioBytes);
    }
    if (r_.ok) Vobus(sectors);
    return r_;
  }

 private:
  static std::string Hex(int v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", v);
    return text;
  }

  // Keeps only the first violation. Callers pass sectors counted within the piece; base_ turns
  // them into sectors of the whole input for the report.
  void Fail(uint32_t sector, const std::string& field, const std::string& what) {
    if (!r_.ok) return;
    r_.ok = false;
    r_.sector = sector + base_;
    r_.field = field;
    r_.violation = "sector " + std::to_string(r_.sector) + " (pack " + std::to_string(sector) +
                   " of its VOB id): " + field + ": " + what;
  }

  void Pack(uint32_t s) {
    const uint8_t* p = b_.data() + std::size_t{s} * kSector;
    if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != 0xBA || (p[4] & 0xC0) != 0x40)
      return Fail(s, "pack_start_code", "no MPEG-2 pack header");
    // The 33-bit base is split 3 + 2 + 8 + 5 + 2 + 8 + 5 around the marker bits. It counts 90 kHz
    // ticks; times 300 plus the extension it gives the 27 MHz SCR.
    const int64_t base = (int64_t{(p[4] >> 3) & 0x07} << 30) | (int64_t{p[4] & 0x03} << 28) | (int64_t{p[5]} << 20) |
                         (int64_t{p[6] >> 3} << 15) | (int64_t{p[6] & 0x03} << 13) | (int64_t{p[7]} << 5) | (p[8] >> 3);
    const int64_t ext = (int64_t{p[8] & 0x03} << 7) | (p[9] >> 1);
    const int64_t scr = base * 300 + ext;
    const int64_t muxRate = (int64_t{p[10]} << 14) | (int64_t{p[11]} << 6) | (p[12] >> 2);
    if (muxRate != kDvdMuxRate) return Fail(s, "program_mux_rate", std::to_string(muxRate) + ", not 25200");
    // A pack takes 2048 bytes at the mux rate: the next SCR no sooner.
    if (s > 0 && (scr - lastScr_) * muxRate * kMuxUnitsPerSecond < int64_t{kSector} * kClock)
      return Fail(s, "SCR",
                  "advances " + std::to_string(scr - lastScr_) +
                      " (27 MHz) after the pack before, less than one pack at the mux rate");
    lastScr_ = scr;
    // The header is 14 bytes, followed by as many stuffing bytes as the low three bits of byte 13
    // say.
    int at = 14 + (p[13] & 0x07);
    while (at + 6 <= kSector && r_.ok) {
      if (p[at] != 0 || p[at + 1] != 0 || p[at + 2] != 1)
        return Fail(s, "packet_start_code_prefix", "at byte " + std::to_string(at));
      const int id = p[at + 3];
      const int length = (p[at + 4] << 8) | p[at + 5];
      const int end = at + 6 + length;
      if (end > kSector) return Fail(s, "PES_packet_length", "runs past the pack");
      // Other ids, such as the system header and padding, are only stepped over: their length
      // field sits in the same place.
      if (id == 0xBF && at + 6 < kSector) NavPacket(s, p, at + 6, end);
      if (id == 0xE0 || id == 0xBD) Pes(s, p, at, end, scr, id);
      at = end;
    }
    // Also catches a rest of one to five bytes, too short for another packet header, at which the
    // loop stops.
    if (r_.ok && at != kSector) Fail(s, "pack", "packets do not fill the 2048 bytes");
  }

  void NavPacket(uint32_t s, const uint8_t* p, int data, int end) {
    // d points past the substream byte, so the offsets below count from the start of the PCI or
    // DSI data. The length tests keep the furthest read, d + 317 for DSI, inside the packet.
    const uint8_t* d = p + data + 1;
    if (p[data] == 0x00 && end - data > 24) {  // PCI
      Nav nav;
      nav.sector = s;
      nav.pciLbn = Be32(d);
      nav.sPtm = Be32(d + 12);
      nav.ePtm = Be32(d + 16);
      navs_.push_back(nav);
    } else if (p[data] == 0x01 && end - data > 320 && !navs_.empty() && navs_.back().sector == s) {  // DSI
      navs_.back().dsiLbn = Be32(d + 4);
      navs_.back().vobuEa = Be32(d + 8);
      navs_.back().cellId = d[27];
      navs_.back().nextVobu = Be32(d + 314);
    }
  }

  // Reads one video or private stream 1 packet: its timestamps, its declared buffer size and, for
  // audio, the substream header. Only the payload goes into the stream, so elementary stream
  // offsets run on without gaps from packet to packet.
  void Pes(uint32_t s, const uint8_t* p, int at, int end, int64_t scr, int id) {
    if ((p[at + 6] & 0xC0) != 0x80) return Fail(s, "PES header", "not an MPEG-2 PES header");
    const int flags = p[at + 7];
    const int headerLength = p[at + 8];
    int q = at + 9;
    const int payload = q + headerLength;
    if (payload > end) return Fail(s, "PES_header_data_length", "runs past the packet");
    Mark mark;
    if ((flags & 0xC0) == 0x80 || (flags & 0xC0) == 0xC0) {
      mark.pts = Timestamp(p + q);
      q += 5;
    }
    if ((flags & 0xC0) == 0xC0) {
      mark.dts = Timestamp(p + q);
      q += 5;
    }
    // The buffer size stands in the extension behind these optional fields, so each one present
    // has to be stepped over in this order to reach it.
    if (flags & 0x20) q += 6;  // ESCR
    if (flags & 0x10) q += 3;  // ES_rate
    if (flags & 0x08) q += 1;  // DSM trick mode
    if (flags & 0x04) q += 1;  // additional copy info
    if (flags & 0x02) q += 2;  // previous PES CRC
    int64_t declared = 0;
    if (flags & 0x01) {
      const int ext = p[q++];
      if (ext & 0x80) q += 16;
      if (ext & 0x40) q += 1 + p[q];
      if (ext & 0x20) q += 2;
      if (ext & 0x10) {
        // The scale bit picks the unit: size 232 with scale 1 is 237,568 bytes, size 32 with scale
        // 0 is 4,096.
        const int scale = (p[q] >> 5) & 1;
        const int size = ((p[q] & 0x1F) << 8) | p[q + 1];
        declared = int64_t{size} * (scale ? 1024 : 128);
        q += 2;
      }
    }
    // Stopping short of payload is allowed, since stuffing bytes may fill the rest of the header.
    if (q > payload) return Fail(s, "PES header", "optional fields run past PES_header_data_length");
    int data = payload;
    Stream* stream = &video_;
    int64_t auStart = -1;  // ES offset the mark stamps
    if (id == 0xBD) {
      const int sub = p[data];
      const bool lpcm = sub >= 0xA0 && sub <= 0xA7;
      if ((sub < 0x80 || sub > 0x87) && !lpcm) return;  // subpictures and the rest: not replayed here
      stream = &audio_[sub];
      const int frames = p[data + 1];
      const int pointer = (p[data + 2] << 8) | p[data + 3];
      // The pointer counts from its own last byte: past LPCM's frame number,
      // sample format and dynamic range bytes.
      const int extra = lpcm ? 3 : 0;
      if (lpcm) {
        if ((p[data + 5] & 0xF0) != 0) return Fail(s, "LPCM sample format", "not 16-bit samples at 48 kHz");
        // The low three bits hold the channel count less one.
        stream->lpcmChannels = (p[data + 5] & 0x07) + 1;
      }
      // Skips the substream id, the frame count and the two pointer bytes, and for LPCM three
      // bytes more.
      data += 4 + extra;
      if (mark.pts >= 0) {
        if (frames == 0 || pointer <= extra || data + pointer - 1 - extra >= end)
          return Fail(s, "first_access_unit_pointer", "a PTS with no frame starting in the packet");
        // An AC-3 pointer of 1 and an LPCM pointer of 4 both mean the first payload byte. The
        // stream's present size is the offset that byte will get, so this must come before the
        // append.
        auStart = static_cast<int64_t>(stream->es.size()) + pointer - 1 - extra;
      }
    }
    if (declared > 0) stream->capacity = declared;
    const int64_t esStart = static_cast<int64_t>(stream->es.size());
    stream->es.insert(stream->es.end(), p + data, p + end);
    stream->chunks.push_back({esStart, end - data, s, scr, data, stream->capacity});
    // The picture cannot be looked up yet, because a start code may straddle two packets. The byte
    // range is kept until VideoUnits has the whole stream.
    if (id == 0xE0 && mark.pts >= 0) videoStamps_.push_back({esStart, esStart + (end - data), mark, s});
    if (auStart >= 0) stream->marks[auStart] = mark;
  }

  // Access units of the video: a picture with the headers before it.
  void VideoUnits() {
    const std::vector<uint8_t>& es = video_.es;
    const int64_t n = static_cast<int64_t>(es.size());
    // Offset of the first sequence or GOP header since the last picture, -1 when there was none.
    // With a sequence header followed by a GOP header the unit begins at the former.
    int64_t pendingStart = -1;
    std::vector<Unit>& units = videoUnits_;
    bool gop = false;
    for (int64_t i = 0; i + 3 < n; ++i) {
      if (es[i] != 0 || es[i + 1] != 0 || es[i + 2] != 1) continue;
      const int code = es[i + 3];
      if (code == 0xB3 || code == 0xB8) {
        if (pendingStart < 0) pendingStart = i;
        if (code == 0xB8) gop = true;
      } else if (code == 0x00 && i + 5 < n) {
        Unit u;
        u.begin = pendingStart >= 0 ? pendingStart : i;
        u.pictureStart = i;
        // temporal_reference has ten bits, eight in this byte and two in the next.
        u.tref = (es[i + 4] << 2) | (es[i + 5] >> 6);
        // The clamp to 3 keeps the index inside the string: 1, 2 and 3 give I, P and B.
        u.type = "?IPB"[std::min((es[i + 5] >> 3) & 7, 3)];
        u.gopStart = gop;
        if (!units.empty()) units.back().end = u.begin;
        units.push_back(u);
        pendingStart = -1;
        gop = false;
      } else if (code == 0xB5 && i + 7 < n && (es[i + 4] >> 4) == 8 && !units.empty()) {
        // The picture coding extension comes after its picture header, so it belongs to the unit
        // added last.
        units.back().fields = (es[i + 7] & 0x02) ? 3 : 2;  // repeat_first_field
      }
      i += 3;
    }
    // The times are left out, but the piece cannot pass: Vobus fails a piece without NAV packs as
    // well as a VOBU without pictures.
    if (units.empty()) return;
    units.back().end = n;
    r_.pictures = static_cast<int>(units.size());
    // Timestamps: as stamped, else from the GOP's display order (fields).
    // A stamp belongs to the first picture start code beginning in its packet.
    for (const VideoStamp& stamp : videoStamps_) {
      // Units stand in stream order, so their pictureStart values ascend and can be searched by
      // halves.
      auto it = std::lower_bound(units.begin(), units.end(), stamp.begin,
                                 [](const Unit& u, int64_t v) { return u.pictureStart < v; });
      if (it == units.end() || it->pictureStart >= stamp.end)
        return Fail(stamp.sector, "PTS", "a video PTS with no picture starting in the packet");
      it->pts = stamp.mark.pts;
      it->dts = stamp.mark.dts >= 0 ? stamp.mark.dts : stamp.mark.pts;
    }
    // Each run up to the next GOP header is timed by itself, because temporal references start
    // again there. Pictures before the first GOP header form a run of their own.
    std::size_t g = 0;
    while (g < units.size()) {
      std::size_t e = g + 1;
      while (e < units.size() && !units[e].gopStart) ++e;
      InferGop(g, e);
      g = e;
    }
    int64_t previousReferencePts = -1;
    for (Unit& u : units) {
      if (u.dts < 0) u.dts = u.type == 'B' ? u.pts : previousReferencePts;
      if (u.type != 'B') previousReferencePts = u.pts;
    }
    for (const Unit& u : units) {
      if (u.pts < 0 || u.dts < 0) return Fail(SectorOf(video_, u.begin), "PTS", "a picture whose time cannot be told");
    }
  }

  // Gives the unstamped pictures of one GOP their PTS. Sorted by temporal reference they stand in
  // display order, and the fields shown before each one tell its distance from a stamped picture.
  void InferGop(std::size_t first, std::size_t end) {
    std::vector<std::size_t> order;
    for (std::size_t i = first; i < end; ++i) order.push_back(i);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return videoUnits_[a].tref < videoUnits_[b].tref; });
    std::vector<int64_t> fieldAt(order.size());
    int64_t fields = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
      fieldAt[k] = fields;
      fields += videoUnits_[order[k]].fields;
    }
    std::size_t anchor = order.size();
    for (std::size_t k = 0; k < order.size(); ++k)
      if (videoUnits_[order[k]].pts >= 0) {
        anchor = k;
        break;
      }
    // With no stamp in the GOP the times stay at -1, and VideoUnits reports the picture.
    if (anchor == order.size()) return;
    const int64_t anchorPts = videoUnits_[order[anchor]].pts;
    for (std::size_t k = 0; k < order.size(); ++k) {
      Unit& u = videoUnits_[order[k]];
      // A field lasts 1501.5 ticks. With pictures of 2, 3 and 2 fields, the first stamped 9000,
      // the third starts five fields later at 9000 + 7507 = 16507. Pictures ahead of the anchor
      // get a negative distance.
      if (u.pts < 0) u.pts = anchorPts + (fieldAt[k] - fieldAt[anchor]) * 3003 / 2;
    }
  }

  // Cuts one audio stream into frames of known length and times each by its mark or by counting on
  // from the frame before. LPCM frames have a fixed size; AC-3 frames tell theirs in the header.
  void AudioUnits(int id, Stream& stream) {
    static constexpr int kRates[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                       192, 224, 256, 320, 384, 448, 512, 576, 640};
    std::vector<Unit>& units = audioUnits_[id];
    const std::vector<uint8_t>& es = stream.es;
    int64_t i = 0;
    int64_t lastPts = -1;
    // One frame of ticks from begin to end, at its own PTS or the one after
    // the frame before; false when there is neither.
    auto addFrame = [&](int64_t begin, int64_t end, int64_t ticks) {
      Unit u;
      u.begin = begin;
      u.end = end;
      auto it = stream.marks.find(begin);
      // A stamp in the stream takes precedence over the counted time, and counting then goes on
      // from it.
      u.pts = it != stream.marks.end() ? it->second.pts : (lastPts >= 0 ? lastPts + ticks : -1);
      if (u.pts < 0) {
        Fail(SectorOf(stream, begin), "PTS", "an audio frame before any PTS");
        return false;
      }
      // Audio frames are not reordered, so they are decoded at the time they are presented.
      u.dts = u.pts;
      lastPts = u.pts;
      units.push_back(u);
      return true;
    };
    if (stream.lpcmChannels > 0) {
      // Frames of 80 samples (1/600 s, 150 ticks) of 16-bit samples.
      const int64_t frame = 80 * 2 * stream.lpcmChannels;
      for (; i < static_cast<int64_t>(es.size()); i += frame)
        if (!addFrame(i, std::min<int64_t>(i + frame, static_cast<int64_t>(es.size())), 150)) return;
      for (const auto& [offset, mark] : stream.marks)
        if (offset % frame != 0) return Fail(SectorOf(stream, offset), "first_access_unit_pointer", "not at a frame");
      r_.audioFrames.push_back(static_cast<int>(units.size()));
      return;
    }
    while (i + 5 <= static_cast<int64_t>(es.size())) {
      if (es[i] != 0x0B || es[i + 1] != 0x77)
        return Fail(SectorOf(stream, i), "AC-3 syncword", "lost at byte " + std::to_string(i));
      // Two neighbouring codes share a bit rate, so the 38 codes map to the 19 rates by code / 2.
      const int code = es[i + 4] & 0x3F;
      if ((es[i + 4] >> 6) != 0 || code >= 38)
        return Fail(SectorOf(stream, i), "AC-3 frame", "not 48 kHz or a bad frmsizecod");
      // An AC-3 frame at 48 kHz is 1536 samples, 32 ms or 2880 ticks, which makes four bytes per
      // kbit/s. Code 20 selects 192 kbit/s and so 768 bytes.
      if (!addFrame(i, i + kRates[code / 2] * 4, 2880)) return;
      i = units.back().end;
    }
    // addFrame looks marks up by exact offset and would pass over a misplaced one in silence, so
    // each mark is matched with a frame here.
    for (const auto& [offset, mark] : stream.marks)
      if (std::none_of(units.begin(), units.end(), [&](const Unit& u) { return u.begin == offset; }))
        return Fail(SectorOf(stream, offset), "first_access_unit_pointer", "does not point at a frame");
    r_.audioFrames.push_back(static_cast<int>(units.size()));
  }

  uint32_t SectorOf(const Stream& stream, int64_t es) const {
    const Chunk& c = ChunkOf(stream, es);
    return c.sector;
  }
  // The chunk before the first one that starts after es. With starts 0, 2000 and 4000, offset 2000
  // finds 4000 and steps back to 2000. The stream must have at least one chunk.
  const Chunk& ChunkOf(const Stream& stream, int64_t es) const {
    auto it = std::upper_bound(stream.chunks.begin(), stream.chunks.end(), es,
                               [](int64_t v, const Chunk& c) { return v < c.esStart; });
    return *(it == stream.chunks.begin() ? it : it - 1);
  }
  // 27 MHz arrival of ES byte es: its pack's bytes enter one after another at the mux rate.
  int64_t Arrival(const Stream& stream, int64_t es) const {
    const Chunk& c = ChunkOf(stream, es);
    // Pack and packet headers ahead of the chunk take delivery time too. The 1 counts the byte
    // itself, which has arrived only when it is complete.
    const int64_t inPack = c.packOffset + (es - c.esStart) + 1;
    // Rounded up to a whole tick: the last byte of a pack arrives 43,886 ticks after its SCR.
    return c.scr + (inPack * kClock + kDvdMuxRate * kMuxUnitsPerSecond - 1) / (kDvdMuxRate * kMuxUnitsPerSecond);
  }

  void Replay(const Stream& stream, const std::vector<Unit>& units, const std::string& name, int64_t& peak) {
    // Arrival by decoding time.
    for (std::size_t i = 0; i < units.size(); ++i) {
      const Unit& u = units[i];
      // The unit's last byte decides, since a unit has to be in the buffer completely at its
      // decoding time.
      const int64_t arrived = Arrival(stream, u.end - 1);
      const int64_t margin = u.dts * 300 - arrived;
      // Recorded before the test, so the report also shows the negative margin of a failing unit.
      r_.minArrivalMargin = std::min(r_.minArrivalMargin, margin);
      if (margin < 0)
        return Fail(SectorOf(stream, u.end - 1), name + " DTS",
                    "unit " + std::to_string(i) + " arrives " + std::to_string(-margin / 300) +
                        " ticks after its decoding time");
    }
    // Occupancy at the end of each chunk: arrived minus the units decoded before.
    std::size_t removed = 0;
    // Units follow one another without gaps, so the end of the last decoded unit is also the
    // number of bytes taken out so far.
    int64_t removedBytes = 0;
    for (const Chunk& c : stream.chunks) {
      if (c.capacity <= 0)
        return Fail(c.sector, name + " P-STD_buffer_size", "no buffer size declared before the stream's bytes");
      const int64_t t = Arrival(stream, c.esStart + c.length - 1);
      // The comparison is strict: a unit decoded exactly at t still counts as held.
      while (removed < units.size() && units[removed].dts * 300 < t) {
        removedBytes = units[removed].end;
        ++removed;
      }
      // If the chunk ends at byte 60,000 and the units decoded so far end at 45,000, the buffer
      // holds 15,000 bytes.
      const int64_t held = c.esStart + c.length - removedBytes;
      peak = std::max(peak, held);
      if (held > c.capacity)
        return Fail(c.sector, name + " P-STD_buffer_size",
                    std::to_string(held) + " bytes held, more than the declared " + std::to_string(c.capacity));
    }
  }

  // Rebuilds each VOBU from the packs and pictures and holds the NAV pack's own figures against
  // it. Needs the picture times from VideoUnits.
  void Vobus(uint32_t sectors) {
    if (navs_.empty() || navs_[0].sector != 0) return Fail(0, "NAV pack", "the first pack is no NAV pack");
    for (std::size_t v = 0; v < navs_.size(); ++v) {
      const Nav& nav = navs_[v];
      // A VOBU reaches to the next NAV pack, the last one to the end of the piece.
      const uint32_t end = v + 1 < navs_.size() ? navs_[v + 1].sector : sectors;
      CheckedVobu vobu;
      vobu.sector = nav.sector + base_;
      vobu.sectors = end - nav.sector;
      vobu.cellId = nav.cellId;
      int64_t first = INT64_MAX, last = INT64_MIN;
      for (const Unit& u : videoUnits_) {
        // A picture counts for the VOBU in which its start code lies, even if its headers began in
        // an earlier pack.
        const uint32_t s = SectorOf(video_, u.pictureStart);
        if (s < nav.sector || s >= end) continue;
        // Pictures come in coded order, so the earliest and latest times have to be sought among
        // all of them.
        first = std::min(first, u.pts);
        last = std::max(last, u.pts + int64_t{u.fields} * 3003 / 2);
      }
      if (first == INT64_MAX) return Fail(nav.sector, "vobu_s_ptm", "a VOBU without pictures");
      vobu.startPts = first;
      vobu.endPts = last;
      r_.vobus.push_back(vobu);
      if (nav.pciLbn != vobu.sector || nav.dsiLbn != vobu.sector)
        return Fail(nav.sector, "nv_pck_lbn",
                    std::to_string(nav.pciLbn) + ", the pack is at " + std::to_string(vobu.sector));
      // One tick of slack, because an odd number of fields ends on half a tick and is cut to a
      // whole one.
      if (std::llabs(nav.sPtm - first) > 1)
        return Fail(nav.sector, "vobu_s_ptm",
                    std::to_string(nav.sPtm) + ", the first picture is shown at " + std::to_string(first));
      if (std::llabs(nav.ePtm - last) > 1)
        return Fail(nav.sector, "vobu_e_ptm",
                    std::to_string(nav.ePtm) + ", the last picture ends at " + std::to_string(last));
      // Counted from the NAV pack itself, so a VOBU of ten packs must say 9.
      if (nav.vobuEa != end - nav.sector - 1)
        return Fail(nav.sector, "vobu_ea",
                    std::to_string(nav.vobuEa) + ", the VOBU's last pack is " + std::to_string(end - nav.sector - 1));
      // The two top bits are masked off. The end-of-cell value is accepted at any VOBU; any other
      // value must be the distance to the next NAV pack, which the last one does not have.
      const uint32_t next = nav.nextVobu & 0x3FFFFFFF;
      if (next != kEndOfCell && (v + 1 >= navs_.size() || next != end - nav.sector))
        return Fail(nav.sector, "next_vobu",
                    std::to_string(next) + ", the next NAV pack is " + std::to_string(end - nav.sector) + " on");
    }
  }

  const std::vector<uint8_t>& b_;
  const uint32_t base_;
  SystemTargetReport r_;
  int64_t lastScr_ = 0;
  Stream video_;
  std::map<int, Stream> audio_;
  std::vector<Unit> videoUnits_;
  std::map<int, std::vector<Unit>> audioUnits_;
  std::vector<Nav> navs_;
  // Bytes begin to end of the video stream came in the packet that carried mark.
  struct VideoStamp {
    int64_t begin = 0, end = 0;
    Mark mark;
    uint32_t sector = 0;
  };
  std::vector<VideoStamp> videoStamps_;
};

}  // namespace

// Each VOB id (vobu_vob_idn of its NAV packs) has a system clock of its own:
// the VOB ids are replayed one after another.
SystemTargetReport CheckSystemTargetModel(const std::vector<uint8_t>& bytes) {
  const std::size_t sectors = bytes.size() / kSector;
  // The first sector of each piece, closed by the total count. Empty input still makes one piece,
  // which Vobus then fails for lack of a NAV pack.
  std::vector<std::size_t> starts{0};
  int vobId = -1;
  for (std::size_t s = 0; s < sectors; ++s) {
    const uint8_t* p = bytes.data() + s * kSector;
    // A system header right behind the 14-byte pack header is taken as the sign of a NAV pack.
    if (p[14] != 0 || p[15] != 0 || p[16] != 1 || p[17] != 0xBB) continue;
    // The DSI data begin at byte 1031: 14 bytes of pack header, 24 of system header, 986 of PCI
    // packet and 7 up to and including the DSI substream byte.
    const int id = (p[1031 + 24] << 8) | p[1031 + 25];
    if (vobId >= 0 && id != vobId) starts.push_back(s);
    vobId = id;
  }
  starts.push_back(sectors);
  SystemTargetReport all;
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    // The last piece runs to the end of the bytes and not to a sector border, so that a trailing
    // part of a sector reaches the Checker and fails there.
    const std::vector<uint8_t> part(
        bytes.begin() + static_cast<std::ptrdiff_t>(starts[i] * kSector),
        i + 2 == starts.size() ? bytes.end() : bytes.begin() + static_cast<std::ptrdiff_t>(starts[i + 1] * kSector));
    SystemTargetReport r = Checker(part, static_cast<uint32_t>(starts[i])).Run();
    // Results are merged before the failure test, so the report also covers what the failing piece
    // yielded.
    all.vobus.insert(all.vobus.end(), r.vobus.begin(), r.vobus.end());
    all.pictures += r.pictures;
    if (all.audioFrames.size() < r.audioFrames.size()) all.audioFrames.resize(r.audioFrames.size());
    // Frame counts are added by position in the ascending order of substream ids, not by the id
    // itself.
    for (std::size_t a = 0; a < r.audioFrames.size(); ++a) all.audioFrames[a] += r.audioFrames[a];
    all.peakVideoBytes = std::max(all.peakVideoBytes, r.peakVideoBytes);
    all.peakAudioBytes = std::max(all.peakAudioBytes, r.peakAudioBytes);
    all.minArrivalMargin = std::min(all.minArrivalMargin, r.minArrivalMargin);
    if (!r.ok) {
      all.ok = false;
      all.violation = r.violation;
      all.sector = r.sector;
      all.field = r.field;
      return all;
    }
  }
  return all;
}

SystemTargetReport CheckSystemTargetModel(const std::vector<std::string>& vobFiles) {
  // The files are joined in the given order before the check, so sector numbers run on across them
  // and a VOB id may continue from one file into the next.
  std::vector<uint8_t> bytes;
  for (const std::string& file : vobFiles) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      SystemTargetReport report;
      report.ok = false;
      report.violation = file + ": cannot be read";
      return report;
    }
    bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return CheckSystemTargetModel(bytes);
}

// Returns an empty string when the entries fit, otherwise the first mismatch in words.
std::string CheckTimeMap(const SystemTargetReport& report, int unitSeconds, const std::vector<uint32_t>& entries) {
  if (report.vobus.empty()) return "no VOBUs";
  if (unitSeconds <= 0) return "time unit " + std::to_string(unitSeconds);
  // A time-map second is 90,000 ticks, as players count it (libdvdnav:
  // tmu x 1000 ms); the entries are the whole units that begin before the
  // title's end.
  const int64_t unit = int64_t{unitSeconds} * 90000;
  const int64_t start = report.vobus.front().startPts;
  const int64_t duration = report.vobus.back().endPts - start;
  // With a unit of 4 s, 360,000 ticks, a title of 720,000 ticks needs one entry and one of 720,001
  // needs two. The subtraction leaves out a unit that would begin exactly at the end.
  const std::size_t expected = duration > 0 ? static_cast<std::size_t>((duration - 1) / unit) : 0;
  if (entries.size() != expected)
    return std::to_string(entries.size()) + " entries, the title holds " + std::to_string(expected) + " whole units";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Entry 0 stands for one unit after the start, not for the start itself.
    const int64_t t = start + static_cast<int64_t>(i + 1) * unit;
    // Stays the last VOBU when no VOBU's time span holds t.
    const CheckedVobu* holder = &report.vobus.back();
    for (const CheckedVobu& v : report.vobus)
      if (v.startPts <= t && t < v.endPts) {
        holder = &v;
        break;
      }
    // The top bit is not part of the sector number and is masked off.
    if ((entries[i] & 0x7FFFFFFF) != holder->sector)
      return "entry " + std::to_string(i) + ": sector " + std::to_string(entries[i] & 0x7FFFFFFF) +
             ", the VOBU holding " + std::to_string(t) + " starts at " + std::to_string(holder->sector);
  }
  return {};
}

std::string CheckTimeMap(const SystemTargetReport& report, const vts_tmapt_t* tmapt) {
  if (tmapt == nullptr || tmapt->nr_of_tmaps == 0) return "no time map";
  // Only the first map of the table is compared.
  const vts_tmap_t& map = tmapt->tmap[0];
  std::vector<uint32_t> entries(map.map_ent, map.map_ent + map.nr_of_entries);
  return CheckTimeMap(report, map.tmu, entries);
}

}  // namespace brambling::test

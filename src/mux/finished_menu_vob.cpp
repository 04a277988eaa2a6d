#include "mux/finished_menu_vob.h"

#include <algorithm>
#include <optional>

#include "base/big_endian.h"
#include "base/sector.h"
#include "mux/disc_file_names.h"
#include "mux/nav_pack.h"
#include "mux/program_stream.h"
#include "mux/system_target_model.h"
#include "platform/host_files.h"

namespace brambling {
namespace {

constexpr uint32_t kNoTime = 0xFFFFFFFF;

bool IsNavPack(const uint8_t* p) {
  return p[kPackHeaderSize] == 0 && p[kPackHeaderSize + 1] == 0 && p[kPackHeaderSize + 2] == 1 &&
         p[kPackHeaderSize + 3] == kSystemHeaderStartCode;
}

// The first PES packet of a pack: stream id, where its timestamps are, its payload.
struct Packet {
  uint8_t id = 0;
  int substream = -1;
  int ptsAt = -1, dtsAt = -1;  // offsets in the pack
  int payload = 0, end = 0;
};

bool ReadPacket(const uint8_t* p, Packet& out) {
  const uint8_t* q = p + kPackHeaderSize;
  if (q[0] != 0 || q[1] != 0 || q[2] != 1) return false;
  out.id = q[3];
  out.end = kPackHeaderSize + 6 + ((q[4] << 8) | q[5]);
  if (out.end > kSectorSize) return false;
  if (out.id != kVideoStream && out.id != kPrivateStream1) return true;
  const int flags = q[7] >> 6;
  const int at = kPackHeaderSize + 9;
  out.payload = at + q[8];
  if (flags >= 2) out.ptsAt = at;
  if (flags == 3) out.dtsAt = at + 5;
  if (out.id == kPrivateStream1 && out.payload < out.end) out.substream = p[out.payload];
  return out.payload <= out.end;
}

void Shift(uint8_t* p, int at, int64_t delta) {
  const int prefix = p[at] >> 4;
  WriteTimestamp(p + at, prefix, ReadTimestamp(p + at) + static_cast<uint64_t>(delta));
}

void ShiftTime(uint8_t* field, int64_t delta) {
  const uint32_t v = GetBe32(field);
  if (v != 0 && v != kNoTime) PutBe32(field, static_cast<uint32_t>(v + delta));
}

struct Picture {
  std::size_t firstPack = 0, lastPack = 0;
  int64_t pts = 0, dts = 0;
};

// Byte access to one VOBU's video elementary stream across its packs.
class VideoBytes {
 public:
  VideoBytes(std::vector<uint8_t>& vob, std::size_t first, std::size_t end) {
    for (std::size_t s = first; s < end; ++s) {
      uint8_t* p = vob.data() + s * kSectorSize;
      Packet packet;
      if (!ReadPacket(p, packet) || packet.id != kVideoStream) continue;
      for (int i = packet.payload; i < packet.end; ++i) bytes_.push_back(p + i);
    }
  }
  std::size_t size() const { return bytes_.size(); }
  uint8_t& operator[](std::size_t i) { return *bytes_[i]; }
  bool StartCodeAt(std::size_t i) {
    return i + 3 < bytes_.size() && *bytes_[i] == 0 && *bytes_[i + 1] == 0 && *bytes_[i + 2] == 1;
  }

 private:
  std::vector<uint8_t*> bytes_;
};

// intra_quantiser_matrix[0] = 8 where a sequence header loads the matrix;
// temporal_reference 0 in GOPs of one picture.
void FixStillHeaders(VideoBytes& es) {
  std::vector<std::size_t> gops, pictures;
  for (std::size_t i = 0; i + 3 < es.size(); ++i) {
    if (!es.StartCodeAt(i)) continue;
    const uint8_t code = es[i + 3];
    if (code == 0xB3 && i + 12 < es.size() && (es[i + 11] & 0x02)) {
      // byte 11: ... constrained_parameters_flag, load_intra_quantiser_matrix, matrix[0] bit 7
      es[i + 11] = static_cast<uint8_t>(es[i + 11] & 0xFE);               // intra_quantiser_matrix[0] bit 7 = 0
      es[i + 12] = static_cast<uint8_t>((es[i + 12] & 0x01) | (8 << 1));  // bits 6..0 = 8
    } else if (code == 0xB8) {
      gops.push_back(pictures.size());
    } else if (code == 0x00 && i + 5 < es.size()) {
      pictures.push_back(i);
    }
    i += 3;
  }
  gops.push_back(pictures.size());
  for (std::size_t g = 0; g + 1 < gops.size(); ++g) {
    if (gops[g + 1] - gops[g] != 1) continue;
    const std::size_t at = pictures[gops[g]];
    es[at + 4] = 0;                                        // temporal_reference bits 9..2
    es[at + 5] = static_cast<uint8_t>(es[at + 5] & 0x3F);  // temporal_reference bits 1..0
  }
}

bool RetimeSegment(std::vector<uint8_t>& vob, const std::vector<std::size_t>& navs, std::size_t v0, std::size_t v1,
                   std::size_t sectors, std::string& error) {
  const std::size_t first = navs[v0];
  const std::size_t end = v1 < navs.size() ? navs[v1] : sectors;
  auto pack = [&](std::size_t s) { return vob.data() + s * kSectorSize; };
  // SCRs no faster than the mux rate, no earlier than written.
  std::vector<int64_t> scr(end - first);
  for (std::size_t s = first; s < end; ++s) {
    const uint8_t* p = pack(s);
    const int64_t written = static_cast<int64_t>(ReadScrBase(p)) * 300 + (((p[8] & 0x03) << 7) | (p[9] >> 1));
    scr[s - first] = s == first ? written : std::max(written, scr[s - first - 1] + kPackTransferTime);
  }
  // Pictures: each opens a video packet with its timestamps.
  std::vector<Picture> pictures;
  for (std::size_t s = first; s < end; ++s) {
    Packet packet;
    if (!ReadPacket(pack(s), packet)) {
      error = "sector " + std::to_string(s) + ": not a packet of the menu builder";
      return false;
    }
    if (packet.id != kVideoStream) continue;
    if (packet.ptsAt >= 0) {
      // The picture before ends in this packet unless the packet opens
      // with a start code (the picture's own, or its sequence or GOP header).
      const uint8_t* payload = pack(s) + packet.payload;
      const bool opens = packet.end - packet.payload >= 4 && payload[0] == 0 && payload[1] == 0 && payload[2] == 1 &&
                         (payload[3] == 0x00 || payload[3] == 0xB3 || payload[3] == 0xB8);
      if (!opens && !pictures.empty()) pictures.back().lastPack = s;
      Picture picture;
      picture.firstPack = picture.lastPack = s;
      picture.pts = static_cast<int64_t>(ReadTimestamp(pack(s) + packet.ptsAt));
      picture.dts = packet.dtsAt >= 0 ? static_cast<int64_t>(ReadTimestamp(pack(s) + packet.dtsAt)) : picture.pts;
      pictures.push_back(picture);
    } else if (!pictures.empty()) {
      pictures.back().lastPack = s;
    }
  }
  // A subpicture is shown from its VOBU's start: its times move with the
  // VOBU's start time (the first picture's PTS, by how far the written
  // start time lay before it).
  std::vector<int64_t> lead(v1 - v0, 0);
  for (std::size_t v = v0; v < v1; ++v) {
    const std::size_t s0 = navs[v];
    const std::size_t s1 = v + 1 < navs.size() ? navs[v + 1] : sectors;
    int64_t start = INT64_MAX;
    for (const Picture& picture : pictures)
      if (picture.firstPack >= s0 && picture.firstPack < s1) start = std::min(start, picture.pts);
    if (start != INT64_MAX) lead[v - v0] = start - static_cast<int64_t>(GetBe32(pack(s0) + kPciDataOffset + 12));
  }
  // One delay for the whole VOB id: the latest picture arrives by its DTS,
  // every subpicture pack by its unit's PTS.
  int64_t delay = 0;
  for (const Picture& picture : pictures) {
    const int64_t arrived = scr[picture.lastPack - first] + kPackTransferTime;
    delay = std::max(delay, (arrived - picture.dts * 300 + 299) / 300);
  }
  std::vector<int64_t> shift(end - first, 0);  // of each pack's timestamps, beyond the delay
  {
    std::size_t v = v0;
    int64_t subpicturePts = -1;
    for (std::size_t s = first; s < end; ++s) {
      while (v + 1 < v1 && s >= navs[v + 1]) {
        ++v;
        subpicturePts = -1;
      }
      Packet packet;
      ReadPacket(pack(s), packet);
      if (packet.id != kPrivateStream1 || packet.substream < kFirstSubpictureSubstream ||
          packet.substream > kLastSubpictureSubstream)
        continue;
      shift[s - first] = lead[v - v0];
      if (packet.ptsAt >= 0) subpicturePts = static_cast<int64_t>(ReadTimestamp(pack(s) + packet.ptsAt));
      if (subpicturePts < 0) continue;
      const int64_t arrived = scr[s - first] + kPackTransferTime;
      delay = std::max(delay, (arrived - (subpicturePts + lead[v - v0]) * 300 + 299) / 300);
    }
  }
  for (std::size_t s = first; s < end; ++s) {
    uint8_t* p = pack(s);
    WriteScr(p, static_cast<uint64_t>(scr[s - first] / 300), static_cast<int>(scr[s - first] % 300));
    if (IsNavPack(p)) continue;
    Packet packet;
    ReadPacket(p, packet);
    if (packet.id != kVideoStream && packet.id != kPrivateStream1) continue;
    if (packet.ptsAt >= 0) Shift(p, packet.ptsAt, delay + shift[s - first]);
    if (packet.dtsAt >= 0) Shift(p, packet.dtsAt, delay + shift[s - first]);
  }
  const int64_t titleStart = pictures.empty() ? 0 : pictures.front().pts + delay;
  int64_t titleEnd = titleStart;
  for (const Picture& picture : pictures) titleEnd = std::max(titleEnd, picture.pts + delay + kFrameTicks);
  for (std::size_t v = v0; v < v1; ++v) {
    const std::size_t s0 = navs[v];
    const std::size_t s1 = v + 1 < navs.size() ? navs[v + 1] : sectors;
    int64_t start = INT64_MAX, last = INT64_MIN;
    for (const Picture& picture : pictures) {
      if (picture.firstPack < s0 || picture.firstPack >= s1) continue;
      start = std::min(start, picture.pts + delay);
      last = std::max(last, picture.pts + delay + kFrameTicks);
    }
    uint8_t* nav = pack(s0);
    uint8_t* pci = nav + kPciDataOffset;
    uint8_t* dsi = nav + kDsiDataOffset;
    if (start != INT64_MAX) {
      const int64_t moved = start - static_cast<int64_t>(GetBe32(pci + 12));
      PutBe32(pci + 12, static_cast<uint32_t>(start));                             // vobu_s_ptm
      PutBe32(pci + 16, static_cast<uint32_t>(last));                              // vobu_e_ptm
      if (GetBe32(pci + 20) != 0) PutBe32(pci + 20, static_cast<uint32_t>(last));  // vobu_se_e_ptm
      ShiftTime(pci + 96 + 2, moved);                                              // hli_s_ptm
      ShiftTime(pci + 96 + 6, moved);                                              // hli_e_ptm
      ShiftTime(pci + 96 + 10, moved);                                             // btn_se_e_ptm
    }
    PutBe32(pci + 0, static_cast<uint32_t>(s0));                     // nv_pck_lbn: the sector in the VOB file
    PutBe32(dsi + 4, static_cast<uint32_t>(s0));                     // nv_pck_lbn
    PutBe32(dsi + 0, static_cast<uint32_t>(scr[s0 - first] / 300));  // nv_pck_scr
    if (GetBe32(dsi + 44) != 0) PutBe32(dsi + 44, static_cast<uint32_t>(titleStart));  // vob_v_s_s_ptm
    if (GetBe32(dsi + 48) != 0) PutBe32(dsi + 48, static_cast<uint32_t>(titleEnd));    // vob_v_e_e_ptm
    VideoBytes es(vob, s0, s1);
    FixStillHeaders(es);
  }
  return true;
}

}  // namespace

bool RetimeFinishedMenuVob(std::vector<uint8_t>& vob, std::string& error) {
  if (vob.size() % kSectorSize != 0) {
    error = "not a whole number of sectors";
    return false;
  }
  const std::size_t sectors = vob.size() / kSectorSize;
  std::vector<std::size_t> navs;
  for (std::size_t s = 0; s < sectors; ++s) {
    const uint8_t* p = vob.data() + s * kSectorSize;
    if (p[0] != 0 || p[1] != 0 || p[2] != 1 || p[3] != kPackStartCode) {
      error = "sector " + std::to_string(s) + ": no pack header";
      return false;
    }
    if (IsNavPack(p)) navs.push_back(s);
  }
  if (sectors == 0) return true;
  if (navs.empty() || navs[0] != 0) {
    error = "sector 0: no NAV pack";
    return false;
  }
  // VOBUs of one VOB id share one system clock.
  auto vobId = [&](std::size_t v) { return GetBe16(vob.data() + navs[v] * kSectorSize + kDsiDataOffset + 24); };
  std::size_t v0 = 0;
  for (std::size_t v = 1; v <= navs.size(); ++v) {
    if (v < navs.size() && vobId(v) == vobId(v0)) continue;
    if (!RetimeSegment(vob, navs, v0, v, sectors, error)) return false;
    v0 = v;
  }
  return true;
}

bool RetimeFinishedMenuVobFile(const std::string& hostPath, std::string& error) {
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(hostPath);
  if (!bytes) {
    error = hostPath + ": cannot be read";
    return false;
  }
  if (!RetimeFinishedMenuVob(*bytes, error)) {
    error = hostPath + ": " + error;
    return false;
  }
  if (!WriteWholeFile(hostPath, bytes->data(), bytes->size())) {
    error = hostPath + ": cannot be written";
    return false;
  }
  return true;
}

bool RetimeFinishedMenuVobs(const MenuLayout& layout, const std::string& hostFolder, std::string& error) {
  for (int d = 0; d <= layout.highestDomain && d < kDomainCount; ++d) {
    if (layout.domains[static_cast<std::size_t>(d)].pageCount == 0) continue;
    const std::string name = d == 0 ? VideoManagerFileName("VOB") : TitleSetFileName(d, 0, "VOB");
    if (!RetimeFinishedMenuVobFile(hostFolder + "/" + name, error)) return false;
  }
  return true;
}

void MapSamplesToStudioRange(int16_t* samples, std::size_t count) {
  // Triples Y, Cb, Cr.
  for (std::size_t i = 0; i < count; ++i) {
    const int scale = i % 3 == 0 ? 219 : 224;
    samples[i] = static_cast<int16_t>(16 + (samples[i] * scale + 127) / 255);
  }
}

std::array<uint8_t, 4> StudioRangePaletteEntry(const std::array<uint8_t, 4>& entry) {
  return {entry[0], static_cast<uint8_t>(16 + (entry[1] * 219 + 127) / 255),
          static_cast<uint8_t>(16 + (entry[2] * 224 + 127) / 255),
          static_cast<uint8_t>(16 + (entry[3] * 224 + 127) / 255)};
}

}  // namespace brambling

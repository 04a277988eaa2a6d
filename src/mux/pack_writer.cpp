#include "mux/pack_writer.h"

#include <algorithm>
#include <cstring>

#include "base/big_endian.h"
#include "mux/nav_pack.h"
#include "nav/button_command.h"

namespace brambling {

namespace {

// Bytes of a video pack in front of the PES header bytes counted in h:
// pack header 14, packet start code prefix and stream id 4, length 2.
constexpr int kVideoPacketRoom = kSectorSize - kPackHeaderSize - 6;  // 2,028
constexpr int kNoTimestampRoom = kVideoPacketRoom - 3;               // 2,025
constexpr int kMaxStuffing = 7;
// A small picture ends its packet while the VOBU's video packs stay within
// this many bytes per picture started.
constexpr int64_t kBytesPerStartedPicture = 8334;

constexpr uint32_t kStillVobuTicks = 36000;     // a still page's VOBU end, after its start
constexpr uint32_t kStillSequenceTicks = 3003;  // its sequence end, after its start
constexpr uint32_t kStillVideoEndTime = 42006;
constexpr uint32_t kFirstPlaySecondTicks = 90090;  // two GOPs
constexpr uint32_t kStillScrSpan = 6006;           // SCR span of a still page's VOBU
constexpr uint32_t kValidPointer = 0x80000000;

// "不整合発生：FillSize=%d\n" in the program's code page.
constexpr char kFillSizeTrace[] =
    "\x95\x73\x90\xae\x8d\x87\x94\xad\x90\xb6\x81\x46"
    "FillSize=%d\n";

enum class PacketForm { None, I, P, B };

// PES header bytes after PES_packet_length, by form.
int HeaderBytes(PacketForm form) {
  switch (form) {
    case PacketForm::I: return 16;  // 81, flags, length, PTS, DTS, PES extension (3)
    case PacketForm::P: return 13;  // 81, flags, length, PTS, DTS
    case PacketForm::B: return 8;   // 81, flags, length, PTS
    case PacketForm::None: return 3;
  }
  return 3;
}

PacketForm FormOf(PictureType type) {
  switch (type) {
    case PictureType::I: return PacketForm::I;
    case PictureType::P: return PacketForm::P;
    case PictureType::B: return PacketForm::B;
  }
  return PacketForm::B;
}

// How far into a packet a picture may start and still get its timestamps:
// the payload room its header form leaves.
int64_t StartLimit(PictureType type) { return kVideoPacketRoom - HeaderBytes(FormOf(type)); }

bool IsReference(PacketForm form) { return form == PacketForm::I || form == PacketForm::P; }

// Writer state of one call.
class VobuAssembler {
 public:
  VobuAssembler(const Project& project, const VobuSource& source, VobuCounters& counters, PackBuffer& out,
                TraceSink* trace)
      : project_(project), source_(source), counters_(counters), out_(out), trace_(trace) {}

  void Run();

 private:
  void StartNavData();
  void WriteVideoPack();
  void SetFirstPlayPointers(uint32_t packs);
  void WriteScrs(std::size_t firstSector, uint32_t packs);
  bool IsStill() const { return source_.kind == VobuKind::StillMenuPage; }
  int FirstPlayDisplayIndex() const {
    return source_.page >= 0 && source_.page < kMaxPages ? project_.pages[source_.page].firstPlay & 0xFF : 0;
  }

  const Project& project_;
  const VobuSource& source_;
  VobuCounters& counters_;
  PackBuffer& out_;
  TraceSink* trace_;

  int64_t p_ = 0;  // bytes of the GOP already packed
  int c_ = 0;      // picture cursor
  int referenceCount_ = 0;
  PacketForm lastStarted_ = PacketForm::None;
  uint32_t s0_ = 0;
  int videoPackIndex_ = 0;
  PciFields pci_;
  DsiFields dsi_;
};

void VobuAssembler::StartNavData() {
  const uint32_t g = static_cast<uint32_t>(source_.gopIndex);
  const int m = counters_.gopInCell;
  const uint32_t start = g * kGopTicks + kVobStartTicks;
  pci_.navPackSector = s0_;
  pci_.vobuStartTime = start;
  pci_.vobuEndTime = IsStill() ? start + kStillVobuTicks : start + kGopTicks;
  pci_.sequenceEndTime = IsStill() ? start + kStillSequenceTicks : 0;
  pci_.cellElapsed = CellElapsedTime(m);
  if (IsStill()) pci_.highlight = MenuPageHighlight(project_, source_.page, m);
  if (source_.kind == VobuKind::FirstPlayPage)
    pci_.highlight = FirstPlayHighlight(FirstPlayJump(project_.firstPlaySetting, DiscTargetsOf(project_)), m);

  dsi_.navPackScr = g * kGopTicks;
  dsi_.navPackSector = s0_;
  dsi_.vobNumber = counters_.vobNumber;
  dsi_.cellNumber = counters_.cellNumber;
  dsi_.cellElapsed = CellElapsedTime(m);
  switch (source_.kind) {
    case VobuKind::StillMenuPage:
      dsi_.videoStartTime = kVobStartTicks;
      dsi_.videoEndTime = kStillVideoEndTime;
      dsi_.search = MenuSearchPointers();
      break;
    case VobuKind::FirstPlayPage:
      dsi_.videoStartTime = kVobStartTicks;
      dsi_.videoEndTime = static_cast<uint32_t>(FirstPlayDisplayIndex() + 1) * kFirstPlaySecondTicks + kVobStartTicks;
      dsi_.search = MenuSearchPointers();
      break;
    case VobuKind::MainFeature: break;  // times and pointers 0; the fix-up fills the pointers
  }
}

void VobuAssembler::WriteVideoPack() {
  const std::span<const CodedPicture> pictures = source_.video.pictures;
  const int n = static_cast<int>(pictures.size());
  const int64_t end = static_cast<int64_t>(source_.video.bytes.size());
  const auto startOf = [&](int k) { return std::clamp(static_cast<int64_t>(pictures[k].start), int64_t{0}, end); };
  const uint32_t sector = counters_.sector;

  uint8_t* pack = out_.AppendSector();
  WritePackHeader(pack, 0, 0);

  while (c_ < n && startOf(c_) < p_) ++c_;
  const uint64_t dts = static_cast<uint64_t>(source_.gopIndex) * kGopTicks + static_cast<uint64_t>(c_) * kFrameTicks;
  uint64_t pts = dts + kFrameTicks;
  // End of the picture that may start in this packet.
  const int64_t q = std::max(p_, c_ + 1 < n ? startOf(c_ + 1) : end);

  PacketForm form = PacketForm::None;
  if (c_ < n && startOf(c_) < p_ + StartLimit(pictures[c_].type)) {
    form = FormOf(pictures[c_].type);
    ++c_;
  }
  if (IsReference(form)) pts += 2 * kFrameTicks;  // a reference picture is shown after the B pictures
  if (form == PacketForm::B) pts -= kFrameTicks;

  if (form != PacketForm::None) {
    // The previous reference picture ends in the packet where the next
    // picture starts.
    if (IsReference(lastStarted_)) {
      ++referenceCount_;
      if (referenceCount_ <= 3) dsi_.referenceEnd[referenceCount_ - 1] = sector - s0_;
    }
    lastStarted_ = form;
  }

  const int h = HeaderBytes(form);
  const int64_t room = kVideoPacketRoom - h;
  int64_t remaining = end - p_;
  int64_t stuffing = 0;
  if (p_ + room - kMaxStuffing > q) {
    if (static_cast<int64_t>(videoPackIndex_ + 1) * kSectorSize <= c_ * kBytesPerStartedPicture) remaining = q - p_;
  } else if (q < p_ + room) {
    stuffing = p_ + room - q;  // 1..7: the payload ends exactly at the picture's end
  }
  int64_t payload = std::min(room - stuffing, remaining);
  if (payload <= 0 && form == PacketForm::None) payload = std::min(room - stuffing, end - p_);  // always progress
  const int packetLength = static_cast<int>(payload + h + stuffing);

  uint8_t* w = pack + kPackHeaderSize;
  WritePesStart(w, kVideoStream, packetLength);
  w += 6;
  *w++ = 0x81;  // '10', scrambling 0, priority 0, alignment 0, copyright 0, original_or_copy 1
  switch (form) {
    case PacketForm::I: *w++ = 0xC1; break;  // PTS_DTS_flags '11', PES_extension_flag
    case PacketForm::P: *w++ = 0xC0; break;  // PTS_DTS_flags '11'
    case PacketForm::B: *w++ = 0x80; break;  // PTS_DTS_flags '10'
    case PacketForm::None: *w++ = 0x00; break;
  }
  *w++ = static_cast<uint8_t>(h - 3 + stuffing);  // PES_header_data_length
  if (form == PacketForm::B) {
    WriteTimestamp(w, kPtsOnlyPrefix, pts);
    w += 5;
  } else if (form != PacketForm::None) {
    WriteTimestamp(w, kPtsWithDtsPrefix, pts);
    WriteTimestamp(w + 5, kDtsPrefix, dts);
    w += 10;
  }
  if (form == PacketForm::I) {
    *w++ = 0x1E;  // PES_private_data 0, pack_header 0, sequence_counter 0, P-STD_buffer_flag 1, reserved, ext2 0
    *w++ = 0x60;  // '01', P-STD_buffer_scale 1, P-STD_buffer_size 232 (x 1024)
    *w++ = 0xE8;
  }
  std::memset(w, 0xFF, static_cast<std::size_t>(stuffing));
  w += stuffing;
  std::memcpy(w, source_.video.bytes.data() + p_, static_cast<std::size_t>(payload));
  w += payload;
  p_ += payload;

  if (packetLength < kVideoPacketRoom) {
    const int fill = kSectorSize - (packetLength + kPackHeaderSize + 6);
    if (fill > 6) {
      WritePaddingPacket(w, fill - 6);
    } else {
      // Zero bytes are already there.
      TraceLine(trace_, kFillSizeTrace, fill);
    }
  }
  ++counters_.sector;
  ++videoPackIndex_;
}

void VobuAssembler::SetFirstPlayPointers(uint32_t packs) {
  const int gops = 2 * (FirstPlayDisplayIndex() + 1);
  SearchPointers& s = dsi_.search;
  // Every VOBU of the page holds the same picture, so its neighbours are
  // taken to be as large as itself.
  if (source_.gopIndex < gops - 1) {
    s.nextWithVideo = packs + kValidPointer;
    s.next = packs + kValidPointer;
  } else {
    s.nextWithVideo = kNoVobuWithVideo;
    s.next = kNoVobu;
  }
  if (source_.gopIndex == 0) {
    s.previous = kNoVobu;
    s.previousWithVideo = kNoVobuWithVideo;
  } else {
    s.previous = packs + kValidPointer;
    s.previousWithVideo = packs + kValidPointer;
  }
}

// Pack i of P gets SCR g x d + i x d / P: base the integer part, extension
// the fraction in 27 MHz units.
void VobuAssembler::WriteScrs(std::size_t firstSector, uint32_t packs) {
  const uint64_t span = IsStill() ? kStillScrSpan : kGopTicks;
  const uint64_t base = static_cast<uint64_t>(source_.gopIndex) * span;
  for (uint32_t i = 0; i < packs; ++i) {
    const uint64_t part = i * span;
    const int extension = static_cast<int>((part % packs) * 300 / packs);
    WriteScr(out_.Sector(firstSector + i), base + part / packs, extension);
  }
}

void VobuAssembler::Run() {
  s0_ = counters_.sector;
  const std::size_t navIndex = out_.sectorCount();
  out_.AppendSector();  // the NAV pack, written when its fields are known
  ++counters_.sector;
  StartNavData();

  while (p_ < static_cast<int64_t>(source_.video.bytes.size())) WriteVideoPack();

  if (IsStill()) {
    if (dsi_.referenceEnd[0] == 0) dsi_.referenceEnd[0] = (counters_.sector - s0_) - 1;  // the I picture's last pack
    const std::size_t packs = source_.subpicturePacks.size() / kSectorSize;
    for (std::size_t i = 0; i < packs; ++i) {
      std::memcpy(out_.AppendSector(), source_.subpicturePacks.data() + i * kSectorSize, kSectorSize);
      ++counters_.sector;
    }
  }
  const uint32_t packs = counters_.sector - s0_;
  dsi_.vobuEndAddress = packs - 1;
  if (source_.kind == VobuKind::FirstPlayPage) SetFirstPlayPointers(packs);
  WriteNavPack(out_.Sector(navIndex), pci_, dsi_);
  WriteScrs(navIndex, packs);
}

}  // namespace

uint8_t* PackBuffer::AppendSector() {
  const std::size_t at = bytes_.size();
  bytes_.resize(at + kSectorSize, 0);
  return bytes_.data() + at;
}

void PackGop(const Project& project, const VobuSource& source, VobuCounters& counters, PackBuffer& out,
             TraceSink* trace) {
  VobuAssembler(project, source, counters, out, trace).Run();
}

}  // namespace brambling

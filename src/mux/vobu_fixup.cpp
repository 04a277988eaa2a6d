#include "mux/vobu_fixup.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/big_endian.h"
#include "base/dos_path.h"
#include "base/sector.h"
#include "platform/host_files.h"

namespace brambling {
namespace {

// Where the fix-up reads and writes inside a NAV pack: the SCR of the pack
// header (bytes 4..9, MPEG-2 form) and the search fields of the DSI data,
// which starts at pack byte 1031 (after the pack header, system header, PCI
// packet and the DSI packet's own header and substream byte).
constexpr int kPackScr = 4;
constexpr int kDsiData = 1031;
constexpr int kDsiNextVideo = 234;  // next VOBU with video
constexpr int kDsiForward = 238;    // 19 x 4, farthest (120 s) first, 0.5 s at 310
constexpr int kDsiNextVobu = 314;
constexpr int kDsiPrevVobu = 318;
constexpr int kDsiBackward = 322;   // 19 x 4, nearest (0.5 s) first
constexpr int kDsiPrevVideo = 398;  // previous VOBU with video

constexpr uint32_t kPointerValid = 0x80000000;    // bit 31
constexpr uint32_t kPointerSkipped = 0x40000000;  // bit 30: VOBUs lie between this and the previous pointer
constexpr uint32_t kEndOfCell = 0x3FFFFFFF;
constexpr uint32_t kEndOfCellSkipped = 0x7FFFFFFF;
constexpr uint32_t kNoVideoVobu = 0xBFFFFFFF;

// Low 32 bits of SCR_base: '01' b32..b30 '1' b29..b15 '1' b14..b0 '1' ext.
uint32_t PackScrBase(const uint8_t* pack) {
  const uint8_t* s = pack + kPackScr;
  uint64_t base = (uint64_t{s[0] & 0x38u} >> 3) << 30 | uint64_t{s[0] & 0x03u} << 28 | uint64_t{s[1]} << 20 |
                  uint64_t{s[2] & 0xF8u} << 12 | uint64_t{s[2] & 0x03u} << 13 | uint64_t{s[3]} << 5 | s[4] >> 3;
  return static_cast<uint32_t>(base);
}

class VobuFixup {
 public:
  VobuFixup(const VobFilePath& vobFilePath, const TitleLayout& layout, BuildHost& host)
      : vobFilePath_(vobFilePath),
        vobus_(layout.vobus),
        host_(host),
        count_(static_cast<int>(layout.vobus.size())),
        ring_(std::size_t{kNavRingSlots} * kSectorSize),
        scr_(kNavRingSlots) {}
  ~VobuFixup() { CloseAll(); }

  int Run() {
    for (int v = 0; v < std::min(kNavRingSlots, count_); ++v) {
      if (!ReadNavPack(v)) return Fail();
      host_.DrawProgress(static_cast<double>(v + 1) / count_, kFixupProgressColour);
    }
    for (int i = 0; i < count_; ++i) {
      host_.PumpWaitingMessages();
      SetPointers(i);
      if (i >= kNavRingReach) {
        if (!WriteBackOldest()) return Fail();
        if (i + kNavRingReach < count_) {
          if (!ReadNavPack(i + kNavRingReach)) return Fail();
          host_.DrawProgress(static_cast<double>(i + kNavRingReach + 1) / count_, kFixupProgressColour);
        }
      }
    }
    while (written_ < read_) {
      if (!WriteBackOldest()) return Fail();
    }
    return CloseAll() ? 0 : 1;
  }

 private:
  uint8_t* Slot(int v) { return ring_.data() + std::size_t(v % kNavRingSlots) * kSectorSize; }
  uint32_t Scr(int v) const { return scr_[v % kNavRingSlots]; }
  uint32_t Start(int v) const { return vobus_[v].startSector; }
  bool SameCell(int a, int b) const { return vobus_[a].cellNumber == vobus_[b].cellNumber; }

  int Fail() {
    CloseAll();
    return 1;
  }

  // Closes every open file; false when one could not be closed cleanly.
  bool CloseAll() {
    bool ok = true;
    for (std::optional<HostFile>& file : files_) {
      if (file && !file->Close()) ok = false;
      file.reset();
    }
    return ok;
  }

  // The file of a VOB number, opened for reading and writing in place.
  HostFile* Open(int vobNumber) {
    if (!files_[vobNumber]) {
      std::optional<std::string> path = vobFilePath_(vobNumber);
      if (path) files_[vobNumber] = HostFile::OpenForUpdate(*path);
    }
    return files_[vobNumber] ? &*files_[vobNumber] : nullptr;
  }

  static bool Seek(HostFile& file, uint32_t startSector, uint32_t base) {
    if (startSector < base) return false;
    return file.Seek(uint64_t{startSector - base} * kSectorSize);
  }

  // The next VOBU's NAV pack into the ring.
  bool ReadNavPack(int v) {
    int vobNumber = vobus_[v].vobNumber;
    if (vobNumber < 1 || vobNumber > kMaxTitleVobFiles) return false;
    if (vobNumber != readFile_) {
      readBase_ = readFile_ == 0 ? 0 : readBase_ + kVobFileSectors;
      readFile_ = vobNumber;
    }
    HostFile* file = Open(vobNumber);
    if (file == nullptr || !Seek(*file, Start(v), readBase_)) return false;
    uint8_t* pack = Slot(v);
    if (file->Read(pack, kSectorSize) != std::size_t{kSectorSize}) return false;
    scr_[v % kNavRingSlots] = PackScrBase(pack);
    ++read_;
    return true;
  }

  // The oldest buffered NAV pack back to its place.
  bool WriteBackOldest() {
    int v = written_;
    int vobNumber = vobus_[v].vobNumber;
    if (vobNumber != writeFile_) {
      if (writeFile_ != 0) {
        if (writeFile_ != readFile_ && files_[writeFile_]) {
          bool closed = files_[writeFile_]->Close();
          files_[writeFile_].reset();
          if (!closed) return false;
        }
        writeBase_ += kVobFileSectors;
      } else {
        writeBase_ = 0;
      }
      writeFile_ = vobNumber;
    }
    std::optional<HostFile>& file = files_[vobNumber];
    if (!file || !Seek(*file, Start(v), writeBase_)) return false;
    if (!file->Write(Slot(v), kSectorSize)) return false;
    ++written_;
    return true;
  }

  // Time-search pointers of VOBU i in one direction (step +1 forward, -1
  // backward), by interval index k. The walk covers the buffered VOBUs of
  // i's cell.
  std::array<uint32_t, 19> SearchPointers(int i, int step) const {
    std::array<uint32_t, 19> pointers{};
    const uint32_t t0 = Scr(i);
    int k = 0;
    int n = 0;  // VOBUs inside the current interval, since the last stored pointer
    for (int j = i + step; j >= written_ && j < read_ && SameCell(i, j); j += step) {
      uint32_t dt = step > 0 ? Scr(j) - t0 : t0 - Scr(j);  // modulo 2^32, as the SCR field wraps
      if (dt <= kSearchIntervals[k]) {
        ++n;
        continue;
      }
      int named = j - step;  // the last VOBU no farther than interval k
      uint32_t offset = step > 0 ? Start(named) - Start(i) : Start(i) - Start(named);
      while (dt > kSearchIntervals[k]) {
        if (k == 0) --n;  // the first pointer counts from VOBU i itself
        pointers[k] = offset | kPointerValid | (n > 0 ? kPointerSkipped : 0);
        if (++k == 19) return pointers;
        n = 0;
      }
    }
    pointers[k] = n > 0 ? kEndOfCellSkipped : kEndOfCell;
    for (++k; k < 19; ++k) pointers[k] = kEndOfCell;
    return pointers;
  }

  void SetPointers(int i) {
    uint8_t* dsi = Slot(i) + kDsiData;
    std::array<uint32_t, 19> forward = SearchPointers(i, +1);
    std::array<uint32_t, 19> backward = SearchPointers(i, -1);
    for (int k = 0; k < 19; ++k) {
      PutBe32(dsi + kDsiForward + 4 * (18 - k), forward[k]);  // fwda[18 - k]
      PutBe32(dsi + kDsiBackward + 4 * k, backward[k]);       // bwda[k]
    }
    bool hasNext = i + 1 < count_ && SameCell(i, i + 1);
    uint32_t next = hasNext ? (Start(i + 1) - Start(i)) | kPointerValid : 0;
    PutBe32(dsi + kDsiNextVobu, hasNext ? next : kEndOfCell);     // next_vobu
    PutBe32(dsi + kDsiNextVideo, hasNext ? next : kNoVideoVobu);  // next_video
    bool hasPrev = i > 0 && SameCell(i, i - 1);
    uint32_t prev = hasPrev ? (Start(i) - Start(i - 1)) | kPointerValid : 0;
    PutBe32(dsi + kDsiPrevVobu, hasPrev ? prev : kEndOfCell);     // prev_vobu
    PutBe32(dsi + kDsiPrevVideo, hasPrev ? prev : kNoVideoVobu);  // prev_video
  }

  const VobFilePath& vobFilePath_;
  const std::vector<TitleLayout::Vobu>& vobus_;
  BuildHost& host_;
  const int count_;
  std::vector<uint8_t> ring_;  // NavRing: kNavRingSlots sectors, slot v mod kNavRingSlots holds VOBU v
  std::vector<uint32_t> scr_;  // SCR base of each slot's NAV pack
  int read_ = 0;               // VOBUs read so far (the read cursor is read_ mod kNavRingSlots)
  int written_ = 0;            // VOBUs written back (the write cursor)
  std::array<std::optional<HostFile>, kMaxTitleVobFiles + 1> files_;  // by VOB file number 1..9
  int readFile_ = 0, writeFile_ = 0;                                  // 0 = none yet
  uint32_t readBase_ = 0, writeBase_ = 0;
};

}  // namespace

int FixVobuPointers(const VobFilePath& vobFilePath, const TitleLayout& layout, BuildHost& host) {
  if (layout.vobus.empty()) return 0;
  return VobuFixup(vobFilePath, layout, host).Run();
}

}  // namespace brambling

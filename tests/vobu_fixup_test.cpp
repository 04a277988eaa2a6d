// The VOBU pointer fix-up on synthetic main-feature VOBs: NAV packs laid out
// as the pack writer makes them, filler packs between them. The pointers are
// checked against a plain, unbounded computation of what each pointer names,
// read back with libdvdread's own DSI reader.
#include "mux/vobu_fixup.h"

#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/big_endian.h"
#include "mux/disc_file_names.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

constexpr int kSector = 2048;
constexpr uint32_t kVobuTicks = 45045;

// SCR in the MPEG-2 pack header form (ISO/IEC 13818-1, 2.5.3.4).
void PutPackHeader(uint8_t* p, uint64_t scrBase, uint32_t scrExtension) {
  const uint8_t start[4] = {0x00, 0x00, 0x01, 0xBA};
  std::copy(start, start + 4, p);
  p[4] = static_cast<uint8_t>(0x44 | ((scrBase >> 27) & 0x38) | ((scrBase >> 28) & 0x03));
  p[5] = static_cast<uint8_t>(scrBase >> 20);
  p[6] = static_cast<uint8_t>(((scrBase >> 12) & 0xF8) | 0x04 | ((scrBase >> 13) & 0x03));
  p[7] = static_cast<uint8_t>(scrBase >> 5);
  p[8] = static_cast<uint8_t>(((scrBase << 3) & 0xF8) | 0x04 | ((scrExtension >> 7) & 0x03));
  p[9] = static_cast<uint8_t>(((scrExtension << 1) & 0xFE) | 0x01);
  p[10] = 0x01;  // program_mux_rate 25,200, markers
  p[11] = 0x89;
  p[12] = 0xC3;
  p[13] = 0xF8;  // pack_stuffing_length 0
}

// NAV pack of a main-feature VOBU, as the pack writer leaves it: search
// pointers still 0.
std::vector<uint8_t> NavPack(uint32_t scr, uint32_t sector, int packs, int cell, int g) {
  std::vector<uint8_t> pack(kSector, 0);
  uint8_t* p = pack.data();
  PutPackHeader(p, scr, 0);
  const uint8_t systemHeader[24] = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x12, 0x80, 0xC4, 0xE1, 0x00, 0xE1, 0x7F,
                                    0xB9, 0xE0, 0xE8, 0xB8, 0xC0, 0x20, 0xBD, 0xE0, 0x3A, 0xBF, 0xE0, 0x02};
  std::copy(systemHeader, systemHeader + 24, p + 14);
  const uint8_t pciHeader[7] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xD4, 0x00};
  std::copy(pciHeader, pciHeader + 7, p + 38);
  uint8_t* pci = p + 45;                      // PCI data
  PutBe32(pci + 0, sector);                   // nv_pck_lbn
  PutBe32(pci + 12, g * kVobuTicks + 6006);   // vobu_s_ptm
  PutBe32(pci + 16, g * kVobuTicks + 51051);  // vobu_e_ptm
  const uint8_t dsiHeader[7] = {0x00, 0x00, 0x01, 0xBF, 0x03, 0xFA, 0x01};
  std::copy(dsiHeader, dsiHeader + 7, p + 1024);
  uint8_t* dsi = p + DSI_START_BYTE;
  PutBe32(dsi + 0, scr);                 // nv_pck_scr
  PutBe32(dsi + 4, sector);              // nv_pck_lbn
  PutBe32(dsi + 8, packs - 1);           // vobu_ea
  PutBe16(dsi + 24, 1);                  // vobu_vob_idn
  dsi[27] = static_cast<uint8_t>(cell);  // vobu_c_idn
  return pack;
}

std::vector<uint8_t> PaddingPack(uint32_t scr) {
  std::vector<uint8_t> pack(kSector, 0xFF);
  PutPackHeader(pack.data(), scr, 0);
  const uint8_t padding[6] = {0x00, 0x00, 0x01, 0xBE, 0x07, 0xEC};  // PES_packet_length 2028
  std::copy(padding, padding + 6, pack.data() + 14);
  return pack;
}

// A title: per VOBU its NAV pack SCR and cell; its size in packs varies so
// that sector offsets differ from VOBU counts.
struct Title {
  std::vector<uint32_t> scr;
  std::vector<int> cell;
  TitleLayout layout;
  std::vector<uint8_t> bytes;
};

int PacksOf(int v) { return 2 + (v * 7) % 5; }

Title MakeTitle(const std::vector<uint32_t>& scr, const std::vector<int>& cell) {
  Title title{scr, cell, {}, {}};
  uint32_t sector = 0;
  for (std::size_t v = 0; v < scr.size(); ++v) {
    int packs = PacksOf(static_cast<int>(v));
    title.layout.vobus.push_back({sector, 1, cell[v]});
    std::vector<uint8_t> nav = NavPack(scr[v], sector, packs, cell[v], static_cast<int>(v));
    title.bytes.insert(title.bytes.end(), nav.begin(), nav.end());
    for (int i = 1; i < packs; ++i) {
      std::vector<uint8_t> pad = PaddingPack(scr[v] + i * 100);
      title.bytes.insert(title.bytes.end(), pad.begin(), pad.end());
    }
    sector += packs;
  }
  title.layout.totalSectors = sector;
  return title;
}

// Cells of the given VOBU counts, VOBUs of 0.5005 s.
Title RegularTitle(const std::vector<int>& cellSizes) {
  std::vector<uint32_t> scr;
  std::vector<int> cell;
  for (std::size_t c = 0; c < cellSizes.size(); ++c) {
    for (int m = 0; m < cellSizes[c]; ++m) {
      cell.push_back(static_cast<int>(c) + 1);
      scr.push_back(static_cast<uint32_t>(scr.size()) * kVobuTicks);
    }
  }
  return MakeTitle(scr, cell);
}

// What the search information of VOBU i should hold, from what each pointer
// means: for every interval, the last VOBU of the cell that lies no farther
// than the interval away, provided some VOBU of the cell lies farther;
// bit 31 marks it, bit 30 says VOBUs were passed over since the previous
// pointer (VOBU i itself before the first). Where the cell ends inside an
// interval the pointer is 0x3FFFFFFF (0x7FFFFFFF when VOBUs were passed
// over on the way) and every farther one 0x3FFFFFFF.
struct Expected {
  uint32_t nextVideo, nextVobu, prevVobu, prevVideo;
  uint32_t toward[2][19];  // [0] forward, [1] backward; index k = interval k
};

Expected Reference(const Title& t, int i) {
  const int count = static_cast<int>(t.scr.size());
  auto start = [&](int v) { return t.layout.vobus[v].startSector; };
  Expected e{};
  for (int side = 0; side < 2; ++side) {
    const int d = side == 0 ? 1 : -1;
    std::vector<int> run;  // VOBUs of i's cell in this direction, nearest first
    for (int j = i + d; j >= 0 && j < count && t.cell[j] == t.cell[i]; j += d) run.push_back(j);
    auto distance = [&](int j) { return d > 0 ? t.scr[j] - t.scr[i] : t.scr[i] - t.scr[j]; };
    int previous = i;
    bool ended = false;
    for (int k = 0; k < 19; ++k) {
      uint32_t& out = e.toward[side][k];
      if (ended) {
        out = 0x3FFFFFFF;
        continue;
      }
      std::size_t beyond = 0;
      while (beyond < run.size() && distance(run[beyond]) <= kSearchIntervals[k]) ++beyond;
      if (beyond == run.size()) {
        int last = run.empty() ? i : run.back();
        int passed = k == 0 ? std::abs(last - i) : std::abs(last - previous) - 1;
        out = passed > 0 ? 0x7FFFFFFF : 0x3FFFFFFF;
        ended = true;
        continue;
      }
      int named = beyond == 0 ? i : run[beyond - 1];
      uint32_t offset = d > 0 ? start(named) - start(i) : start(i) - start(named);
      out = 0x80000000u | (std::abs(named - previous) - 1 > 0 ? 0x40000000u : 0u) | offset;
      previous = named;
    }
  }
  bool next = i + 1 < count && t.cell[i + 1] == t.cell[i];
  bool prev = i > 0 && t.cell[i - 1] == t.cell[i];
  e.nextVobu = next ? 0x80000000u | (start(i + 1) - start(i)) : 0x3FFFFFFF;
  e.nextVideo = next ? e.nextVobu : 0xBFFFFFFF;
  e.prevVobu = prev ? 0x80000000u | (start(i) - start(i - 1)) : 0x3FFFFFFF;
  e.prevVideo = prev ? e.prevVobu : 0xBFFFFFFF;
  return e;
}

class RecordingHost : public NullBuildHost {
 public:
  void PumpWaitingMessages() override { ++pumps; }
  void DrawProgress(double fraction, ProgressColour fill) override {
    lastFraction = fraction;
    cyan = cyan && fill.red == 0 && fill.green == 255 && fill.blue == 255;
    ++draws;
  }
  int pumps = 0, draws = 0;
  double lastFraction = 0;
  bool cyan = true;
};

// The fix-up run on the title's VOB; returns its result and the DSI read
// back per VOBU with libdvdread.
struct Fixed {
  int result;
  std::vector<dsi_t> dsi;
  std::vector<uint8_t> bytes;
};

Fixed RunFixup(const Title& title, RecordingHost& host) {
  TempFolder dir;
  std::string vob = dir.File("VTS_01_1.VOB");
  WriteFile(vob, title.bytes);
  VobFilePath path = [&](int n) -> std::optional<std::string> {
    if (n == 1) return vob;
    return std::nullopt;
  };
  Fixed fixed{FixVobuPointers(path, title.layout, host), {}, ReadFile(vob)};
  for (const TitleLayout::Vobu& vobu : title.layout.vobus) {
    dsi_t dsi{};
    navRead_DSI(&dsi, fixed.bytes.data() + std::size_t{vobu.startSector} * kSector + DSI_START_BYTE);
    fixed.dsi.push_back(dsi);
  }
  return fixed;
}

void ExpectMatchesReference(const Title& title, const Fixed& fixed) {
  ASSERT_EQ(fixed.result, 0);
  ASSERT_EQ(fixed.bytes.size(), title.bytes.size());
  for (int i = 0; i < static_cast<int>(title.scr.size()); ++i) {
    SCOPED_TRACE("VOBU " + std::to_string(i));
    const vobu_sri_t& sri = fixed.dsi[i].vobu_sri;
    Expected e = Reference(title, i);
    EXPECT_EQ(sri.next_video, e.nextVideo);
    EXPECT_EQ(sri.next_vobu, e.nextVobu);
    EXPECT_EQ(sri.prev_vobu, e.prevVobu);
    EXPECT_EQ(sri.prev_video, e.prevVideo);
    for (int k = 0; k < 19; ++k) {
      EXPECT_EQ(sri.fwda[18 - k], e.toward[0][k]) << "forward interval " << k;
      EXPECT_EQ(sri.bwda[k], e.toward[1][k]) << "backward interval " << k;
    }
    // The rest of the DSI is as the pack writer left it.
    EXPECT_EQ(fixed.dsi[i].dsi_gi.nv_pck_lbn, title.layout.vobus[i].startSector);
    EXPECT_EQ(fixed.dsi[i].dsi_gi.vobu_c_idn, title.cell[i]);
  }
  // Only the search information of the NAV packs changed.
  std::vector<uint8_t> expected = title.bytes;
  std::vector<uint8_t> actual = fixed.bytes;
  for (const TitleLayout::Vobu& vobu : title.layout.vobus) {
    std::size_t sri = std::size_t{vobu.startSector} * kSector + DSI_START_BYTE + 234;
    std::fill(expected.begin() + sri, expected.begin() + sri + 168, 0);
    std::fill(actual.begin() + sri, actual.begin() + sri + 168, 0);
  }
  EXPECT_TRUE(expected == actual);
}

TEST(VobuFixup, TenVobusInOneCell) {
  Title title = RegularTitle({10});
  RecordingHost host;
  Fixed fixed = RunFixup(title, host);
  ExpectMatchesReference(title, fixed);

  const vobu_sri_t& first = fixed.dsi[0].vobu_sri;
  for (uint32_t p : first.bwda) EXPECT_EQ(p, 0x3FFFFFFFu);
  EXPECT_EQ(first.prev_vobu, 0x3FFFFFFFu);
  EXPECT_EQ(first.prev_video, 0xBFFFFFFFu);
  EXPECT_EQ(first.fwda[18], 0x80000000u);               // 0.5 s: VOBU 0 itself
  EXPECT_EQ(first.fwda[17], 0x80000000u | PacksOf(0));  // 1 s: VOBU 1
  const vobu_sri_t& last = fixed.dsi[9].vobu_sri;
  EXPECT_EQ(last.next_vobu, 0x3FFFFFFFu);
  EXPECT_EQ(last.next_video, 0xBFFFFFFFu);
  EXPECT_EQ(host.pumps, 10);
  EXPECT_TRUE(host.cyan);
  EXPECT_DOUBLE_EQ(host.lastFraction, 1.0);
}

TEST(VobuFixup, ForwardWalkStopsAtCellBoundary) {
  Title title = RegularTitle({6, 5});
  RecordingHost host;
  Fixed fixed = RunFixup(title, host);
  ExpectMatchesReference(title, fixed);

  const vobu_sri_t& lastOfCell = fixed.dsi[5].vobu_sri;
  for (uint32_t p : lastOfCell.fwda) EXPECT_EQ(p, 0x3FFFFFFFu);
  EXPECT_EQ(lastOfCell.next_vobu, 0x3FFFFFFFu);
  const vobu_sri_t& beforeIt = fixed.dsi[4].vobu_sri;
  EXPECT_EQ(beforeIt.fwda[18], 0x80000000u);
  for (int k = 0; k < 18; ++k) EXPECT_EQ(beforeIt.fwda[k], 0x3FFFFFFFu) << k;
  const vobu_sri_t& firstOfCell = fixed.dsi[6].vobu_sri;
  for (uint32_t p : firstOfCell.bwda) EXPECT_EQ(p, 0x3FFFFFFFu);
  EXPECT_EQ(firstOfCell.prev_video, 0xBFFFFFFFu);
}

// 1500 VOBUs: VOBUs 0.. are written back while 960.. are read, and every
// pointer (up to 120 s, 240 VOBUs) equals the unbounded computation.
TEST(VobuFixup, MoreVobusThanTheRingHolds) {
  Title title = RegularTitle({600, 500, 400});
  RecordingHost host;
  Fixed fixed = RunFixup(title, host);
  ExpectMatchesReference(title, fixed);
  // VOBU 850, in the middle of cell 2 (600..1099), read after VOBU 0.. were written back: its 120 s
  // pointers name VOBUs 1089 and 611, with VOBUs passed over since the 60 s ones.
  const std::vector<TitleLayout::Vobu>& vobus = title.layout.vobus;
  const vobu_sri_t& sri = fixed.dsi[850].vobu_sri;
  EXPECT_EQ(sri.fwda[0], 0xC0000000u | (vobus[1089].startSector - vobus[850].startSector));
  EXPECT_EQ(sri.bwda[18], 0xC0000000u | (vobus[850].startSector - vobus[611].startSector));
  EXPECT_EQ(host.pumps, 1500);
  EXPECT_DOUBLE_EQ(host.lastFraction, 1.0);
}

// Uneven SCR steps: several intervals end at the same VOBU, others pass
// VOBUs over.
TEST(VobuFixup, UnevenVobuDurations) {
  std::vector<uint32_t> scr;
  std::vector<int> cell;
  uint32_t t = 0;
  for (int v = 0; v < 300; ++v) {
    scr.push_back(t);
    cell.push_back(v < 170 ? 1 : 2);
    t += 15000 + static_cast<uint32_t>((v * 7919) % 160000);
  }
  Title title = MakeTitle(scr, cell);
  RecordingHost host;
  ExpectMatchesReference(title, RunFixup(title, host));
}

TEST(VobuFixup, VobusInTheSecondFileAreFoundBelowTheirBase) {
  Title title = RegularTitle({8});
  TempFolder dir;
  // VOBUs 0..4 in file 1, 5..7 in file 2 whose sectors count on from 524,287.
  std::size_t split = std::size_t{title.layout.vobus[5].startSector} * kSector;
  uint32_t shift = kVobFileSectors - title.layout.vobus[5].startSector;
  for (int v = 5; v < 8; ++v) {
    title.layout.vobus[v].startSector += shift;
    title.layout.vobus[v].vobNumber = 2;
  }
  WriteFile(dir.File("1.VOB"), {title.bytes.begin(), title.bytes.begin() + split});
  WriteFile(dir.File("2.VOB"), {title.bytes.begin() + split, title.bytes.end()});
  NullBuildHost host;
  ASSERT_EQ(
      FixVobuPointers([&](int n) { return std::optional(dir.File(std::to_string(n) + ".VOB")); }, title.layout, host),
      0);
  std::vector<uint8_t> second = ReadFile(dir.File("2.VOB"));
  dsi_t dsi{};
  navRead_DSI(&dsi, second.data() + DSI_START_BYTE);  // VOBU 5
  EXPECT_EQ(dsi.vobu_sri.prev_vobu,
            0x80000000u | (title.layout.vobus[5].startSector - title.layout.vobus[4].startSector));
  EXPECT_EQ(dsi.vobu_sri.next_vobu, 0x80000000u | PacksOf(5));
}

// 1,300 VOBUs over three files (split at VOBUs 300 and 800): the ring wraps
// while the read side is files ahead of the write side, and every NAV pack,
// read back from its own file below its base of 524,287 sectors per file,
// equals the unbounded computation.
TEST(VobuFixup, RingWrapsAcrossThreeFiles) {
  Title title = RegularTitle({700, 600});
  const std::vector<int> firstOfFile = {0, 300, 800};
  TempFolder dir;
  std::vector<uint32_t> localStart(title.layout.vobus.size());
  for (int f = 0; f < 3; ++f) {
    const int first = firstOfFile[f];
    const int end = f + 1 < 3 ? firstOfFile[f + 1] : static_cast<int>(title.layout.vobus.size());
    const std::size_t from = std::size_t{title.layout.vobus[first].startSector} * kSector;
    const std::size_t to = end < static_cast<int>(title.layout.vobus.size())
                               ? std::size_t{title.layout.vobus[end].startSector} * kSector
                               : title.bytes.size();
    WriteFile(dir.File(std::to_string(f + 1) + ".VOB"), {title.bytes.begin() + from, title.bytes.begin() + to});
    const uint32_t firstSector = title.layout.vobus[first].startSector;
    for (int v = first; v < end; ++v) {
      localStart[v] = title.layout.vobus[v].startSector - firstSector;
      title.layout.vobus[v].startSector = kVobFileSectors * f + localStart[v];
      title.layout.vobus[v].vobNumber = f + 1;
    }
  }
  RecordingHost host;
  ASSERT_EQ(
      FixVobuPointers([&](int n) { return std::optional(dir.File(std::to_string(n) + ".VOB")); }, title.layout, host),
      0);
  std::vector<std::vector<uint8_t>> files;
  for (int f = 1; f <= 3; ++f) files.push_back(ReadFile(dir.File(std::to_string(f) + ".VOB")));
  for (int i = 0; i < static_cast<int>(title.scr.size()); ++i) {
    SCOPED_TRACE("VOBU " + std::to_string(i));
    const TitleLayout::Vobu& vobu = title.layout.vobus[i];
    dsi_t dsi{};
    navRead_DSI(&dsi, files[vobu.vobNumber - 1].data() + std::size_t{localStart[i]} * kSector + DSI_START_BYTE);
    ASSERT_EQ(dsi.dsi_gi.vobu_c_idn, title.cell[i]) << "the NAV pack of this VOBU";
    const Expected e = Reference(title, i);
    EXPECT_EQ(dsi.vobu_sri.next_vobu, e.nextVobu);
    EXPECT_EQ(dsi.vobu_sri.prev_vobu, e.prevVobu);
    EXPECT_EQ(dsi.vobu_sri.next_video, e.nextVideo);
    EXPECT_EQ(dsi.vobu_sri.prev_video, e.prevVideo);
    for (int k = 0; k < 19; ++k) {
      ASSERT_EQ(dsi.vobu_sri.fwda[18 - k], e.toward[0][k]) << "forward interval " << k;
      ASSERT_EQ(dsi.vobu_sri.bwda[k], e.toward[1][k]) << "backward interval " << k;
    }
  }
  EXPECT_EQ(host.pumps, 1300);
}

TEST(VobuFixup, FileFailuresGiveOne) {
  Title title = RegularTitle({10});
  NullBuildHost host;
  // No VOB file.
  EXPECT_EQ(
      FixVobuPointers([](int) { return std::optional<std::string>("/nonexistent/VTS_01_1.VOB"); }, title.layout, host),
      1);
  EXPECT_EQ(FixVobuPointers([](int) { return std::optional<std::string>(); }, title.layout, host), 1);
  // A VOB shorter than its layout: the last NAV pack cannot be read.
  TempFolder dir;
  std::string vob = dir.File("VTS_01_1.VOB");
  WriteFile(vob, {title.bytes.begin(), title.bytes.begin() + std::size_t{title.layout.vobus[9].startSector} * kSector});
  EXPECT_EQ(FixVobuPointers([&](int) { return std::optional(vob); }, title.layout, host), 1);
  // Writing back fails (a full device): reported, not passed over.
  EXPECT_EQ(FixVobuPointers([](int) { return std::optional<std::string>("/dev/full"); }, title.layout, host), 1);
}

TEST(VobuFixup, EmptyTitleOpensNothing) {
  NullBuildHost host;
  EXPECT_EQ(FixVobuPointers([](int) { return std::optional<std::string>(); }, TitleLayout{}, host), 0);
}

TEST(DiscFileNames, VideoManagerTitleSetsAndTitleParts) {
  EXPECT_EQ(VideoManagerFileName("BUP"), "VIDEO_TS.BUP");
  EXPECT_EQ(TitleSetFileName(99, 0, "IFO"), "VTS_99_0.IFO");
  EXPECT_EQ(TitleVobFileName("C:\\DVD\\VIDEO_TS\\", 0, 1), "C:\\DVD\\VIDEO_TS\\VTS_01_1.VOB");
  EXPECT_EQ(TitleVobFileName("C:\\DVD", 11, 2), "C:\\DVD\\VTS_12_2.VOB");
}

}  // namespace
}  // namespace brambling

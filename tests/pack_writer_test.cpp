// VOBUs of the pack writer: pack order, packet forms, timestamps, stuffing,
// padding, reference addresses and SCRs; and ffprobe/ffmpeg reading them.
#include "mux/pack_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "base/trace_sink.h"
#include "mux/nav_pack.h"
#include "support/navpack_streams.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::RecordingTrace;

using test::FakeGop;
using test::kFifteenPictureTypes;
using test::MakeFakeGop;
using test::ReadPack;
using test::ReadPacks;

// Synthetic or ffmpeg-encoded GOPs go through PackGop, and the resulting sectors are parsed back
// into packs whose headers, payloads and NAV addresses are compared with values worked out here.
// Pack() does this for one VOBU with fresh counters; the main feature test calls PackGop itself,
// because consecutive VOBUs must share one buffer and one set of counters. Pack 0 is the NAV pack,
// so loops over video start at 1. Times count in 90 kHz units, with 3,003 per frame and 45,045 per
// fifteen-picture GOP. The last tests write the sectors to a file and let ffprobe and ffmpeg judge
// them.
constexpr int kTemporalReference[15] = {2, 0, 1, 5, 3, 4, 8, 6, 7, 11, 9, 10, 14, 12, 13};

struct Packed {
  PackBuffer buffer;
  VobuCounters counters;
  std::vector<ReadPack> packs;
  std::vector<uint8_t> video;  // the video payloads joined
  std::vector<std::string> trace;
};

// Packs a single VOBU and parses it back. The counters start anew on each call, so gopIndex moves
// the timestamps while the sector numbers still begin at firstSector. A failed sector check here
// is reported but does not stop the calling test.
std::unique_ptr<Packed> Pack(const Project& project, VobuKind kind, int g, const GopVideo& video,
                             std::span<const uint8_t> subpicture = {}, uint32_t firstSector = 0) {
  auto packed = std::make_unique<Packed>();
  packed->counters = VobuCounters{firstSector, 1, 1, 0};
  VobuSource source;
  source.kind = kind;
  source.gopIndex = g;
  source.video = video;
  source.subpicturePacks = subpicture;
  RecordingTrace trace;
  PackGop(project, source, packed->counters, packed->buffer, &trace);
  packed->trace = trace.lines;
  // The sector counter has to advance by exactly the number of sectors written, or the addresses
  // of later VOBUs would drift.
  EXPECT_EQ(packed->buffer.sectorCount(), packed->counters.sector - firstSector);
  packed->packs = ReadPacks(packed->buffer.data(), packed->buffer.size());
  // Joining every pack's payload gives the video stream only because NAV and subpicture packs
  // contribute no payload bytes; the menu page test depends on that.
  for (const ReadPack& pack : packed->packs) {
    packed->video.insert(packed->video.end(), pack.payload.begin(), pack.payload.end());
  }
  return packed;
}

// Lays out headerBytes of leading data followed by fifteen pictures of equal size in coded order.
// Picture k starts at headerBytes + k * pictureBytes, so with 100 and 500 picture 2 starts at byte
// 1,100. The leading bytes travel in the first picture's packet.
FakeGop FifteenPictures(std::size_t headerBytes, std::size_t pictureBytes) {
  std::vector<CodedPicture> pictures;
  for (int k = 0; k < 15; ++k) pictures.push_back({headerBytes + pictureBytes * k, kFifteenPictureTypes[k]});
  return MakeFakeGop(headerBytes + pictureBytes * 15, pictures);
}

// The picture whose start code begins at the first payload byte of pack i,
// found through the joined payloads.
int PictureStartingIn(const Packed& packed, const FakeGop& gop, std::size_t packIndex) {
  // Adding up the earlier payload sizes gives this pack's range in the joined stream. The range
  // excludes its end, so a picture on a boundary belongs to the later pack. If several pictures
  // start inside, the first in coded order is returned, and -1 means that none does.
  std::size_t offset = 0;
  for (std::size_t i = 0; i < packIndex; ++i) offset += packed.packs[i].payload.size();
  const std::size_t end = offset + packed.packs[packIndex].payload.size();
  for (std::size_t k = 0; k < gop.pictures.size(); ++k) {
    if (gop.pictures[k].start >= offset && gop.pictures[k].start < end) return static_cast<int>(k);
  }
  return -1;
}

TEST(PackWriter, StillMenuPageIsNavThenVideoThenSubpicture) {
  auto project = NewZeroedProject();
  test::SetUpMenuPage(*project, 3, 5, false, 2);
  const FakeGop gop = MakeFakeGop(7000, {{140, PictureType::I}});
  std::vector<uint8_t> subpicture = test::MakeSubpicturePack();
  std::vector<uint8_t> second = test::MakeSubpicturePack();
  second[100] = 0x5A;  // the writer must copy each pack as it is
  subpicture.insert(subpicture.end(), second.begin(), second.end());
  auto packed = Pack(*project, VobuKind::StillMenuPage, 0, gop.Video(), subpicture, 12);

  const auto& packs = packed->packs;
  // The first packet carries 2,012 bytes and those without timestamps 2,025, so three packets hold
  // 6,062 and the remaining 938 need a fourth.
  ASSERT_EQ(packs.size(), 1u + 4u + 2u);  // 7,000 bytes: 4 video packs
  EXPECT_TRUE(packs[0].hasSystemHeader);
  EXPECT_EQ(packs[0].streamId, 0xBF);
  EXPECT_EQ(packs[0].substream, 0);
  EXPECT_EQ(packs[0].packetLength, 980);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(packs[i].streamId, 0xE0) << i;
    EXPECT_FALSE(packs[i].hasSystemHeader) << i;
  }
  EXPECT_EQ(packed->video, gop.bytes);
  for (int i = 5; i <= 6; ++i) {
    EXPECT_EQ(packs[i].streamId, 0xBD);
    EXPECT_EQ(packs[i].substream, 0x20);
    // Only the SCR differs from what the subpicture encoder handed over.
    const uint8_t* written = packed->buffer.data() + i * kSectorSize;
    const uint8_t* given = subpicture.data() + (i - 5) * kSectorSize;
    // Bytes 4 to 9 of a pack hold the SCR, so the comparison covers the four bytes before it and
    // everything from byte 10. The altered byte in the second pack makes the two differ, so
    // writing the first one twice would fail.
    EXPECT_TRUE(std::equal(written, written + 4, given));
    EXPECT_TRUE(std::equal(written + 10, written + kSectorSize, given + 10)) << "pack " << i;
  }
  // The I picture: PTS 9,009 and DTS 0, with the P-STD buffer extension.
  EXPECT_EQ(packs[1].pts, 9009u);
  EXPECT_EQ(packs[1].dts, 0u);
  // This is the second flag byte of the PES header, after the 14-byte pack header, the start code,
  // the length and the first flag byte. 0xC1 announces PTS, DTS and an extension.
  EXPECT_EQ(packed->buffer.data()[kSectorSize + 21], 0xC1);
  for (int i = 2; i <= 4; ++i) EXPECT_FALSE(packs[i].pts.has_value());

  // The DSI: sector of the NAV pack, VOBU end counting the subpicture
  // packs, the only reference picture ending in the last video pack.
  const uint8_t* dsi = packed->buffer.data() + kDsiDataOffset;
  EXPECT_EQ(GetBe32(dsi + 4), 12u);
  // The end address counts from the NAV pack, not from the start of the file: seven sectors
  // starting at 12 end at relative address 6.
  EXPECT_EQ(GetBe32(dsi + 8), 6u);
  EXPECT_EQ(GetBe32(dsi + 12), 4u);
  // With only one reference picture, the second and third reference addresses stay zero.
  EXPECT_EQ(GetBe32(dsi + 16), 0u);
  EXPECT_EQ(GetBe32(dsi + 20), 0u);
  EXPECT_EQ(packed->counters.sector, 12u + 7u);
}

TEST(PackWriter, FifteenPictureGopTimestamps) {
  auto project = NewZeroedProject();
  const FakeGop gop = FifteenPictures(120, 3000);
  // GOP 0 alone could not reveal a missing base time; GOP 3 has to start at 135,135.
  for (int g : {0, 3}) {
    auto packed = Pack(*project, VobuKind::MainFeature, g, gop.Video());
    EXPECT_EQ(packed->video, gop.bytes);
    const uint64_t base = static_cast<uint64_t>(g) * 45045;
    int timestamped = 0;
    std::vector<uint32_t> referenceEndPacks;
    int lastType = 0;
    for (std::size_t i = 1; i < packed->packs.size(); ++i) {
      const ReadPack& pack = packed->packs[i];
      const int k = PictureStartingIn(*packed, gop, i);
      // Packs that only continue a picture have no PTS and are skipped, so lastType keeps the type
      // of the last picture that began a packet.
      if (!pack.pts) continue;
      ++timestamped;
      ASSERT_GE(k, 0) << "pack " << i;
      // Presented at (temporal_reference + 1) frames, references decoded at
      // their coded index.
      EXPECT_EQ(*pack.pts, base + (kTemporalReference[k] + 1) * 3003u) << "picture " << k;
      if (kFifteenPictureTypes[k] == PictureType::B) {
        EXPECT_FALSE(pack.dts.has_value()) << "picture " << k;
      } else {
        EXPECT_EQ(pack.dts, base + k * 3003u) << "picture " << k;
      }
      if (lastType == 1 || lastType == 2) referenceEndPacks.push_back(static_cast<uint32_t>(i));
      lastType = static_cast<int>(kFifteenPictureTypes[k]);
    }
    EXPECT_EQ(timestamped, 15);  // pictures of 3,000 bytes each begin a packet of their own
    EXPECT_EQ(packed->packs[1].pts, base + 9009);
    EXPECT_EQ(packed->packs[1].dts, base);
    ASSERT_GE(referenceEndPacks.size(), 3u);
    const uint8_t* dsi = packed->buffer.data() + kDsiDataOffset;
    // The DSI holds three consecutive big-endian reference addresses from byte 12, so only the
    // first three collected entries are compared.
    for (int r = 0; r < 3; ++r) EXPECT_EQ(GetBe32(dsi + 12 + 4 * r), referenceEndPacks[r]) << "reference " << r + 1;
    EXPECT_TRUE(packed->trace.empty());
  }
}

TEST(PackWriter, PicturesStartingInAnotherPicturesPacketGetNoTimestamps) {
  // A large I picture fills many packs; the small B and P pictures after it
  // then share packets, since the VOBU already holds far more than 8,334
  // bytes per started picture.
  std::vector<CodedPicture> pictures = {{100, PictureType::I}};
  std::size_t at = 100 + 40000;
  // The step runs after each push, so once the loop ends `at` is the end of the last picture,
  // 44,300, and serves as the GOP's total size.
  for (int k = 1; k < 15; ++k, at += 300) pictures.push_back({at, kFifteenPictureTypes[k]});
  const FakeGop gop = MakeFakeGop(at, pictures);
  auto project = NewZeroedProject();
  auto packed = Pack(*project, VobuKind::MainFeature, 0, gop.Video());
  EXPECT_EQ(packed->video, gop.bytes);
  int timestamped = 0;
  for (std::size_t i = 1; i < packed->packs.size(); ++i) {
    const ReadPack& pack = packed->packs[i];
    if (!pack.pts) continue;
    ++timestamped;
    const int k = PictureStartingIn(*packed, gop, i);
    ASSERT_GE(k, 0);
    // When a packet contains several picture starts, its timestamps belong to the first of them.
    EXPECT_EQ(*pack.pts, (kTemporalReference[k] + 1) * 3003u) << "picture " << k;
  }
  EXPECT_GT(timestamped, 1);
  EXPECT_LT(timestamped, 15);
}

TEST(PackWriter, SmallPicturesEndTheirPacketsWhilePacksAreFew) {
  auto project = NewZeroedProject();
  const FakeGop gop = FifteenPictures(100, 500);
  auto packed = Pack(*project, VobuKind::MainFeature, 0, gop.Video());
  // The 7,600 bytes would fit into four packs, so fifteen video packs appear only if every packet
  // is cut short at the next picture.
  ASSERT_EQ(packed->packs.size(), 1u + 15u);  // each picture begins a pack of its own
  for (int i = 1; i <= 15; ++i) {
    const ReadPack& pack = packed->packs[i];
    EXPECT_TRUE(pack.pts.has_value()) << "pack " << i;
    // Each packet here is more than a thousand bytes short, so the gap is filled by a padding
    // packet and not by stuffing inside the header.
    EXPECT_EQ(pack.stuffing, 0) << "pack " << i;
    EXPECT_TRUE(pack.paddingFillsRest) << "pack " << i;
    EXPECT_EQ(PictureStartingIn(*packed, gop, static_cast<std::size_t>(i)), i - 1);
  }
  EXPECT_EQ(packed->packs[1].payload.size(), 600u);  // sequence headers and the I picture
  EXPECT_EQ(packed->packs[2].payload.size(), 500u);
  EXPECT_EQ(packed->video, gop.bytes);
}

TEST(PackWriter, StuffingFillsAPacketOneToSevenBytesShort) {
  auto project = NewZeroedProject();
  // First packet: an I picture header leaves 2,012 bytes; a second packet
  // without timestamps 2,025.
  struct Case {
    // A sector of 2,048 bytes less the 14-byte pack header, 6 bytes of packet start and 3 of flags
    // and header length leaves 2,025. PTS and DTS take 10 more and the P-STD extension 3, which
    // leaves 2,012 for the first packet.
    std::size_t size;
    std::size_t lastPack;
    // A shortage of one to seven bytes becomes stuffing, because a padding packet needs six bytes
    // for its own header. From eight bytes on, a padding packet is used instead: size 2,005 gives
    // 7 stuffing bytes, while 2,004 gives none and a padding packet.
    int stuffing;
    bool padding;
  } cases[] = {
      {2012, 1, 0, false},        {2011, 1, 1, false},        {2005, 1, 7, false},        {2004, 1, 0, true},
      {2012 + 2025, 2, 0, false}, {2012 + 2024, 2, 1, false}, {2012 + 2018, 2, 7, false}, {2012 + 2017, 2, 0, true},
  };
  for (const Case& c : cases) {
    const FakeGop gop = MakeFakeGop(c.size, {{150, PictureType::I}});
    auto packed = Pack(*project, VobuKind::MainFeature, 0, gop.Video());
    ASSERT_EQ(packed->packs.size(), c.lastPack + 1) << c.size;
    const ReadPack& last = packed->packs[c.lastPack];
    EXPECT_EQ(last.stuffing, c.stuffing) << c.size;
    EXPECT_EQ(last.paddingFillsRest, c.padding) << c.size;
    if (!c.padding) {
      // 2,028 is the sector less the pack header and the 6 bytes that the length field does not
      // count. Stuffing lies inside the packet, so a stuffed packet still reports the full length.
      EXPECT_EQ(last.packetLength, 2028) << c.size;  // the pack is full
    }
    EXPECT_EQ(packed->video, gop.bytes) << c.size;
    EXPECT_TRUE(packed->trace.empty()) << c.size;
  }
}

TEST(PackWriter, ScrsRiseEvenlyAcrossTheVobu) {
  auto project = NewZeroedProject();
  test::SetUpMenuPage(*project, 1, 5, false, 2);
  const FakeGop fifteen = FifteenPictures(100, 2500);
  const FakeGop still = MakeFakeGop(30000, {{100, PictureType::I}});
  const std::vector<uint8_t> subpicture = test::MakeSubpicturePack();
  struct Case {
    VobuKind kind;
    int g;
    const FakeGop* gop;
    // Length of the VOBU in 90 kHz units: 45,045 is fifteen frames, and 6,006 is the two frames a
    // still page spans.
    uint64_t span;
  } cases[] = {{VobuKind::MainFeature, 0, &fifteen, 45045},
               {VobuKind::MainFeature, 7, &fifteen, 45045},
               {VobuKind::FirstPlayPage, 3, &fifteen, 45045},
               {VobuKind::StillMenuPage, 0, &still, 6006}};
  for (const Case& c : cases) {
    auto packed =
        Pack(*project, c.kind, c.g, c.gop->Video(),
             c.kind == VobuKind::StillMenuPage ? std::span<const uint8_t>(subpicture) : std::span<const uint8_t>());
    const auto& packs = packed->packs;
    const uint64_t count = packs.size();
    // One 90 kHz tick is 300 units of 27 MHz, so GOP 7 starts at 315,315 ticks or 94,594,500
    // units.
    const uint64_t start = c.g * c.span * 300;  // in 27 MHz units
    EXPECT_EQ(packs[0].scrBase, c.g * c.span);
    EXPECT_EQ(packs[0].scrExtension, 0);
    EXPECT_EQ(GetBe32(packed->buffer.data() + kDsiDataOffset), c.g * 45045u);  // NAV pack SCR in the DSI
    uint64_t previous = 0;
    for (uint64_t i = 0; i < count; ++i) {
      // The extension counts the 27 MHz units within one base tick, so 300 would already be the
      // next tick.
      EXPECT_LT(packs[i].scrExtension, 300);
      const uint64_t scr = packs[i].scrBase * 300 + packs[i].scrExtension;
      // Pack i is i/P of the way through the VOBU's span, to within one
      // base tick of truncation.
      const double exact = start + static_cast<double>(i) * c.span * 300 / count;
      // The SCR may be truncated but never rounded up; the tiny allowance only absorbs
      // floating-point error in `exact`.
      EXPECT_LE(scr, exact + 1e-6) << "pack " << i;
      EXPECT_GT(scr + 300, exact) << "pack " << i;
      if (i > 0) {
        EXPECT_GT(scr, previous) << "pack " << i;
      }
      previous = scr;
    }
    // The last pack must stay below the start of the next VOBU, so that SCRs keep rising when
    // VOBUs follow one another.
    EXPECT_LT(previous, start + c.span * 300);
  }
}

// --- Real readers ----------------------------------------------------------

std::vector<CodedPicture> PicturesOf(const std::vector<uint8_t>& stream) {
  std::vector<CodedPicture> pictures;
  for (std::size_t i = 0; i + 6 <= stream.size(); ++i) {
    if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1 && stream[i + 3] == 0) {
      pictures.push_back({i, static_cast<PictureType>((stream[i + 5] >> 3) & 7)});
    }
  }
  return pictures;
}

class PackWriterWithFfmpeg : public ::testing::Test {
 protected:
  // An MPEG-2 elementary stream of frames pictures from ffmpeg's encoder.
  std::vector<uint8_t> Encode(const std::string& name, int frames, const std::string& options) {
    const std::string path = dir_.File(name);
    const test::CommandResult run =
        test::RunCommand("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=s=720x480:r=30000/1001 -frames:v " +
                         std::to_string(frames) + " -c:v mpeg2video " + options + " -f mpeg2video " + path);
    // A failed encoder run does not stop the test here; the callers assert the number of pictures
    // found, which an empty stream cannot satisfy.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return test::ReadFile(path);
  }

  std::string WriteVob(const std::string& name, const PackBuffer& buffer) {
    const std::string path = dir_.File(name);
    EXPECT_TRUE(test::WriteFile(path, {buffer.data(), buffer.size()}));
    return path;
  }

  test::TempFolder dir_;
};

nlohmann::json Probe(const std::string& entries, const std::string& path) {
  const std::string out = test::RunCommand("ffprobe -v error " + entries + " -of json " + path).out;
  // Parsing without exceptions turns broken or empty output into a discarded value, which contains
  // no keys, so the callers' contains() assertions fail instead of the test throwing.
  return nlohmann::json::parse(out, nullptr, false);
}

std::string DecodeErrors(const std::string& path) {
  // The null muxer makes ffmpeg decode every video frame and discard the result. Only errors are
  // logged, so an empty return value means that the decoder had no complaint.
  const test::CommandResult run = test::RunCommand("ffmpeg -nostdin -v error -i " + path + " -map 0:v -f null -");
  EXPECT_EQ(run.exitCode, 0);
  return run.out + run.err;
}

TEST_F(PackWriterWithFfmpeg, ProbeDemultiplexesAMenuVobu) {
  auto project = NewZeroedProject();
  test::SetUpMenuPage(*project, 4, 2, false, 2);
  const std::vector<uint8_t> stream = Encode("still.m2v", 1, "-q:v 2");
  const std::vector<CodedPicture> pictures = PicturesOf(stream);
  ASSERT_EQ(pictures.size(), 1u);
  const std::vector<uint8_t> subpicture = test::MakeSubpicturePack();
  auto packed = Pack(*project, VobuKind::StillMenuPage, 0, GopVideo{stream, pictures}, subpicture);
  ASSERT_EQ(packed->buffer.size() % kSectorSize, 0u);
  const std::string vob = WriteVob("VIDEO_TS.VOB", packed->buffer);

  const nlohmann::json streams = Probe("-show_entries stream=id,codec_name", vob);
  ASSERT_TRUE(streams.contains("streams")) << streams;
  std::map<std::string, std::string> codecById;
  for (const auto& s : streams["streams"]) codecById[s.value("id", "")] = s.value("codec_name", "");
  EXPECT_EQ(codecById["0x1e0"], "mpeg2video");
  EXPECT_EQ(codecById["0x20"], "dvd_subtitle");
  EXPECT_EQ(codecById["0x1bf"], "dvd_nav_packet");
  // Looking up a missing id above would insert it with an empty name, so a missing stream is
  // caught by the name checks and this size check catches additional ones.
  EXPECT_EQ(codecById.size(), 3u) << streams;

  // Each stream's packet where this writer put it: NAV data in sector 0,
  // the picture from sector 1, the subpicture in the last sector.
  const nlohmann::json packets = Probe("-show_entries packet=stream_index,pos,size,pts,dts", vob);
  std::map<std::string, std::vector<nlohmann::json>> byCodec;
  for (const auto& p : packets["packets"]) {
    byCodec[streams["streams"][p.value("stream_index", 0)].value("codec_name", "")].push_back(p);
  }
  ASSERT_EQ(byCodec["mpeg2video"].size(), 1u) << packets;
  ASSERT_EQ(byCodec["dvd_subtitle"].size(), 1u) << packets;
  ASSERT_GE(byCodec["dvd_nav_packet"].size(), 1u) << packets;
  // ffprobe prints byte positions as strings. Dividing drops the offset within the sector, so a
  // packet counts for its sector wherever it begins inside it.
  const auto sectorOf = [](const nlohmann::json& p) { return std::stol(p.value("pos", "0")) / kSectorSize; };
  EXPECT_EQ(sectorOf(byCodec["dvd_nav_packet"][0]), 0);
  EXPECT_EQ(sectorOf(byCodec["mpeg2video"][0]), 1);
  EXPECT_EQ(sectorOf(byCodec["dvd_subtitle"][0]), static_cast<long>(packed->packs.size()) - 1);
  // The reassembled picture has to be as long as the encoded stream, which shows that no stuffing
  // or padding leaked into the video and nothing was lost.
  EXPECT_EQ(byCodec["mpeg2video"][0].value("size", ""), std::to_string(stream.size()));
  EXPECT_EQ(byCodec["mpeg2video"][0].value("pts", 0L), 9009);
  // The fallback is -1 because 0 is the expected value; a missing DTS would otherwise pass.
  EXPECT_EQ(byCodec["mpeg2video"][0].value("dts", -1L), 0);

  EXPECT_EQ(DecodeErrors(vob), "");
  const nlohmann::json frames = Probe("-select_streams v -count_frames -show_entries stream=nb_read_frames", vob);
  EXPECT_EQ(frames["streams"][0].value("nb_read_frames", ""), "1") << frames;
}

TEST_F(PackWriterWithFfmpeg, DecoderSeesTheTimestampsOfAMainFeature) {
  // Fifteen intra pictures per GOP: coded order is display order, so every
  // picture is presented one frame after the one before.
  const std::vector<uint8_t> stream = Encode("intra.m2v", 15, "-g 1 -q:v 8");
  std::vector<CodedPicture> pictures = PicturesOf(stream);
  ASSERT_EQ(pictures.size(), 15u);
  auto project = NewZeroedProject();
  PackBuffer vob;
  // Declared outside the loop so that the second VOBU continues from the sector where the first
  // one ended.
  VobuCounters counters{0, 1, 1, 0};
  for (int g = 0; g < 2; ++g) {
    VobuSource source;
    source.kind = VobuKind::MainFeature;
    source.gopIndex = g;
    source.video = GopVideo{stream, pictures};
    PackGop(*project, source, counters, vob, nullptr);
  }
  ASSERT_EQ(vob.sectorCount(), counters.sector);
  const std::string path = WriteVob("VTS_01_1.VOB", vob);

  const nlohmann::json frames = Probe("-select_streams v -show_entries frame=pts", path);
  ASSERT_TRUE(frames.contains("frames")) << frames;
  ASSERT_EQ(frames["frames"].size(), 30u) << frames;
  // The sequence must also continue over the GOP boundary: frame 15 is the first of GOP 1, and
  // 45,045 + 9,009 equals 9,009 + 15 * 3,003.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(frames["frames"][i].value("pts", 0L), 9009 + 3003L * i) << "frame " << i;
  // The NAV data of each VOBU opens its 0.5 s.
  const nlohmann::json packets = Probe("-select_streams d -show_entries packet=pts,pos", path);
  ASSERT_EQ(packets["packets"].size(), 2u) << packets;
  // The first VOBU starts at sector 0, so its relative end address is also its absolute last
  // sector, and the next NAV pack follows directly. The reported position is that of the PCI
  // packet inside this pack, hence the added offset.
  const uint32_t secondVobu = GetBe32(vob.data() + kDsiDataOffset + 8) + 1;  // VOBU end address + 1
  EXPECT_EQ(packets["packets"][1].value("pos", ""), std::to_string(secondVobu * kSectorSize + kPciPacketOffset));
  // The second GOP's base plus two frames gives 51,051, one frame before that GOP's first picture
  // is presented.
  EXPECT_EQ(packets["packets"][1].value("pts", 0L), 45045 + 6006);
  EXPECT_EQ(DecodeErrors(path), "");
}

}  // namespace
}  // namespace brambling

// The finished title multiplexer on streams ffmpeg makes: the VOBs pass our
// own replay of the system target decoder model and ffprobe/ffmpeg read
// them; VOBs broken by hand fail the replay at the place of the break.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "film/title_streams.h"
#include "mux/ac3_elementary_stream.h"
#include "mux/finished_title_mux.h"
#include "mux/video_elementary_stream.h"
#include "support/dvd_ready_streams.h"
#include "support/outside_program.h"
#include "support/system_target_checker.h"
#include "support/temp_folder.h"

namespace brambling {
namespace {

using test::CheckSystemTargetModel;
using test::RunCommand;
using test::ShellQuote;

// Gives an empty vector when the file is missing or unreadable, since a stream that failed to open
// yields no characters; callers see that only through their later checks on the bytes.
std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Three seconds of video (GOPs of 15, closed) and two AC-3 streams.
class FinishedTitleMux : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so the ffmpeg encodes are shared. Tests read them from folder_
  // and put what they write into a TempFolder of their own; a test that changed a shared file
  // would alter the input of those after it.
  static void SetUpTestSuite() {
    folder_ = new test::TempFolder;
    // Streams() describes them again with the language and chapters these
    // tests use (built afresh: a copy of a stored description sets GCC 12's
    // -Wstringop-overflow off in DamagedStreamsGiveAnErrorNeverACrash).
    film::TitleStreams written;
    ASSERT_TRUE(test::WriteDvdReadyStreams(folder_->path(), false, {"", ""}, written));
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  // Describes the shared files by hand, and the numbers must agree with each other: 90 frames are
  // 180 fields, and at 3003 ticks of the 90 kHz clock a frame they last 270270 ticks, or 3.003 s.
  // The chapter at frame 45 is valid because 45 is a multiple of the GOP length 15, so it opens
  // the fourth GOP.
  static film::TitleStreams Streams() {
    film::TitleStreams title;
    title.video.file = folder_->File("v.m2v");
    title.video.frameCount = 90;
    title.video.fieldCount = 180;
    film::AudioStreamInfo a0;
    a0.file = folder_->File("a0.ac3");
    a0.language = "en";
    film::AudioStreamInfo a1;
    a1.file = folder_->File("a1.ac3");
    a1.channels = 6;
    a1.lfe = true;
    a1.bitRate = 448000;
    title.audio = {a0, a1};
    title.chapterFrames = {0, 45};
    title.durationTicks = 90 * 3003;
    return title;
  }

  // The title's VOB files in out, checked to be written.
  static FinishedTitleLayout Mux(const film::TitleStreams& title, const std::string& out) {
    FinishedTitleLayout layout;
    std::string error;
    // EXPECT and not ASSERT, because gtest's fatal assertions need a function returning void.
    // After a failure the caller goes on with whatever layout holds. Title set 1 is what makes the
    // file names start with VTS_01_.
    EXPECT_EQ(WriteFinishedTitleVobs(title, out, 1, layout, {}, error), FinishedMuxStatus::Done) << error;
    return layout;
  }

  // Owned by the suite: created in SetUpTestSuite, deleted in TearDownTestSuite. It is static
  // because gtest builds a new fixture object for each test.
  static test::TempFolder* folder_;
};
test::TempFolder* FinishedTitleMux::folder_ = nullptr;

TEST_F(FinishedTitleMux, VideoReaderGivesEveryPictureItsTimes) {
  VideoElementaryStream es;
  std::string error;
  ASSERT_TRUE(ReadVideoElementaryStream(ReadAll(folder_->File("v.m2v")), es, error)) << error;
  EXPECT_EQ(es.sequence.width, 720);
  EXPECT_EQ(es.sequence.height, 480);
  EXPECT_EQ(es.sequence.frameRateCode, 4);
  ASSERT_EQ(es.units.size(), 90u);
  EXPECT_EQ(es.displayedFields, 180);
  int gops = 0;
  std::vector<int64_t> shown;
  for (const VideoAccessUnit& u : es.units) {
    if (u.gopStart) {
      ++gops;
      EXPECT_TRUE(u.closedGop);
      EXPECT_TRUE(u.sequenceHeader);
      EXPECT_EQ(u.type, 'I');
    }
    EXPECT_LE(u.decodingField, u.presentationField);
    if (u.type == 'B') {
      EXPECT_EQ(u.decodingField, u.presentationField);
    }
    shown.push_back(u.presentationField);
  }
  EXPECT_EQ(gops, 6);
  // Units come in decode order, so the times are sorted before the comparison. The result must be
  // 0, 2, 4 up to 178: a gap, a duplicate or an odd field shifts some entry and fails.
  std::sort(shown.begin(), shown.end());
  for (std::size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], 2 * static_cast<int64_t>(i));
}

TEST_F(FinishedTitleMux, Ac3ReaderCountsFramesOfBothRates) {
  for (const auto& [name, rate, channels] : {std::tuple{"a0.ac3", 192000, 2}, std::tuple{"a1.ac3", 448000, 6}}) {
    Ac3ElementaryStream es;
    std::string error;
    const std::vector<uint8_t> bytes = ReadAll(folder_->File(name));
    ASSERT_TRUE(ReadAc3ElementaryStream(bytes, es, error)) << error;
    EXPECT_EQ(es.bitRate, rate);
    EXPECT_EQ(es.channels, channels);
    // An AC-3 frame holds 1536 samples, so at 48 kHz its size is rate / 8 * 1536 / 48000 bytes:
    // 768 at 192 kbit/s and 1792 at 448 kbit/s. Frames times size must equal the file's size,
    // which leaves no byte unaccounted for.
    EXPECT_EQ(es.frames.size() * static_cast<std::size_t>(rate / 8 * 1536 / 48000), bytes.size());
    // Three seconds are 93.75 frames; the tolerance lets the encoder round up or pad by a frame or
    // two.
    EXPECT_NEAR(static_cast<double>(es.frames.size()), 3.0 * 48000 / 1536, 2.0);
  }
}

// The multiplexer lets a mapped stream go behind the readers: they name
// every unit's and frame's start, in order, as they reach it.
TEST_F(FinishedTitleMux, ReadersNameEveryStartInOrderAsTheyReachIt) {
  std::string error;
  std::vector<std::size_t> heard;
  // The callback appends to one vector for both readers, so that vector has to be cleared between
  // them.
  const auto hear = [&heard](std::size_t at) { heard.push_back(at); };
  VideoElementaryStream video;
  const std::vector<uint8_t> m2v = ReadAll(folder_->File("v.m2v"));
  ASSERT_TRUE(ReadVideoElementaryStream(m2v, video, error, hear)) << error;
  EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
  // Sorted and without equal neighbours means strictly ascending. The binary searches below also
  // depend on the sorting.
  EXPECT_EQ(std::adjacent_find(heard.begin(), heard.end()), heard.end());
  for (const VideoAccessUnit& u : video.units) {
    // Video may report more starts than these, so the test looks the offsets up instead of
    // comparing the lists. For audio further down the match is one to one, a report per frame.
    EXPECT_TRUE(std::binary_search(heard.begin(), heard.end(), u.offset)) << u.offset;
    EXPECT_TRUE(std::binary_search(heard.begin(), heard.end(), u.pictureOffset)) << u.pictureOffset;
  }
  heard.clear();
  Ac3ElementaryStream audio;
  ASSERT_TRUE(ReadAc3ElementaryStream(ReadAll(folder_->File("a0.ac3")), audio, error, hear)) << error;
  ASSERT_EQ(heard.size(), audio.frames.size());
  for (std::size_t f = 0; f < heard.size(); ++f) EXPECT_EQ(heard[f], audio.frames[f].offset);
}

TEST_F(FinishedTitleMux, DamagedStreamsGiveAnErrorNeverACrash) {
  const std::vector<uint8_t> video = ReadAll(folder_->File("v.m2v"));
  const std::vector<uint8_t> audio = ReadAll(folder_->File("a0.ac3"));
  // message is a part of the expected error text, so the reader has to fail for the intended
  // reason and not merely fail.
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<uint8_t> lost = video;
  // Without its first byte the start code 00 00 01 B3 no longer stands at the front. The later
  // GOPs still carry sequence headers, so the expected error shows that the reader wants one at
  // the very beginning.
  lost.erase(lost.begin(), lost.begin() + 1);
  std::vector<uint8_t> badTref = video;
  // The second picture's temporal_reference set beyond its GOP.
  for (std::size_t i = 0, seen = 0; i + 5 < badTref.size(); ++i)
    if (badTref[i] == 0 && badTref[i + 1] == 0 && badTref[i + 2] == 1 && badTref[i + 3] == 0 && ++seen == 2) {
      // temporal_reference is ten bits long and this byte holds the upper eight, so the value
      // becomes at least 1020, far past a GOP of 15 pictures. The start code stays whole, so the
      // picture is still found.
      badTref[i + 4] = 0xFF;
      break;
    }
  // The cut at 8 bytes leaves the start code and four bytes of the header, which is less than its
  // fixed fields need.
  const std::vector<Case> videoCases = {
      {"empty", {}, "no sequence header"},
      {"cut in the sequence header", std::vector<uint8_t>(video.begin(), video.begin() + 8), "truncated header"},
      {"first byte lost", lost, "no sequence header"},
      {"temporal reference out of its GOP", badTref, "temporal_reference"},
      {"audio bytes", audio, "no sequence header"},
  };
  for (const Case& c : videoCases) {
    VideoElementaryStream es;
    std::string error;
    EXPECT_FALSE(ReadVideoElementaryStream(c.bytes, es, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
  std::vector<uint8_t> wrongRate = audio;
  // Byte 4 follows the sync word and the first CRC. Its upper two bits are the sample rate code
  // and the lower six the frame size code, which the mask keeps, so the sample rate code is the
  // field that changes.
  wrongRate[4] = static_cast<uint8_t>(0x40 | (wrongRate[4] & 0x3F));  // fscod 1: 44.1 kHz
  const std::vector<Case> audioCases = {
      {"empty", {}, "no frame"},
      {"cut in the last frame", std::vector<uint8_t>(audio.begin(), audio.end() - 10), "truncated frame"},
      {"44.1 kHz", wrongRate, "48 kHz"},
      {"video bytes", video, "sync word"},
  };
  for (const Case& c : audioCases) {
    Ac3ElementaryStream es;
    std::string error;
    EXPECT_FALSE(ReadAc3ElementaryStream(c.bytes, es, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

TEST_F(FinishedTitleMux, TitleVobsPassTheSystemTargetDecoderModel) {
  test::TempFolder out;
  const FinishedTitleLayout layout = Mux(Streams(), out.path());
  ASSERT_EQ(layout.vobFileSectors.size(), 1u);
  const test::SystemTargetReport report = CheckSystemTargetModel({out.File("VTS_01_1.VOB")});
  ASSERT_TRUE(report.ok) << report.violation;
  EXPECT_EQ(report.pictures, 90);
  EXPECT_EQ(report.audioFrames.size(), 2u);
  EXPECT_GT(report.peakVideoBytes, 0);
  EXPECT_LE(report.peakAudioBytes, 4096);
  // The layout says what the bytes say.
  ASSERT_EQ(layout.vobus.size(), report.vobus.size());
  // One VOBU for each GOP: 90 frames in GOPs of 15.
  ASSERT_EQ(layout.vobus.size(), 6u);
  for (std::size_t v = 0; v < layout.vobus.size(); ++v) {
    EXPECT_EQ(layout.vobus[v].firstSector, report.vobus[v].sector) << v;
    // lastSector is inclusive while the report gives a start and a length, hence the + 1.
    EXPECT_EQ(layout.vobus[v].lastSector + 1, report.vobus[v].sector + report.vobus[v].sectors) << v;
    EXPECT_EQ(layout.vobus[v].startPts, report.vobus[v].startPts) << v;
    EXPECT_EQ(layout.vobus[v].endPts, report.vobus[v].endPts) << v;
    // The layout counts cells from 0, the cell ID in the stream from 1.
    EXPECT_EQ(report.vobus[v].cellId, layout.vobus[v].cell + 1) << v;
    EXPECT_EQ(layout.vobus[v].endPts - layout.vobus[v].startPts, 15 * 3003) << v;
  }
  ASSERT_EQ(layout.cells.size(), 2u);
  EXPECT_EQ(layout.cells[0].firstSector, 0u);
  // The second chapter starts at frame 45, and 45 / 15 puts it at VOBU 3, so cell 2 has to begin
  // on that VOBU's first sector.
  EXPECT_EQ(layout.cells[1].firstSector, layout.vobus[3].firstSector);
  EXPECT_EQ(layout.cells[1].lastSector + 1, layout.vobFileSectors[0]);
  EXPECT_EQ(layout.cells[1].cellId, 2);
  EXPECT_EQ(layout.durationTicks, 90 * 3003);
  EXPECT_EQ(layout.firstPts, layout.vobus[0].startPts);
  const std::vector<uint8_t> vob = ReadAll(out.File("VTS_01_1.VOB"));
  // Search pointers by presentation time within the cell: VOBUs of
  // 0.5005 s; the 0.5 s and 1 s pointers name the neighbour, 1.5 s reaches
  // past the cell of three VOBUs.
  auto dsi32 = [&](int vobu, int at) {
    // The DSI data begins at byte 1031 of a NAV pack: 14 bytes of pack header, 24 of system
    // header, the PCI packet up to byte 1024, then 6 bytes of packet header and the substream
    // number. The fields are big-endian; widening to 32 bits before the shift keeps a high first
    // byte out of the sign bit.
    const uint8_t* d = vob.data() + std::size_t{layout.vobus[vobu].firstSector} * 2048 + 1031 + at;
    return uint32_t{d[0]} << 24 | uint32_t{d[1]} << 16 | uint32_t{d[2]} << 8 | d[3];
  };
  auto to = [&](int from, int vobu) {
    // The distance is written without a sign, forwards as well as backwards, because the field it
    // stands in tells the direction. to(2, 1) is thus the length of VOBU 1 with the top bit set.
    const uint32_t a = layout.vobus[from].firstSector, b = layout.vobus[vobu].firstSector;
    return (a < b ? b - a : a - b) | 0x80000000u;
  };
  // The forward table has 19 entries of four bytes, 238 + 76 = 314, and ends where the next
  // pointer starts. Its nearest time comes last, so 0.5 s is entry 18 and 1 s entry 17. The
  // backward table runs the other way and has 0.5 s at entry 0.
  constexpr int kFwda = 238, kNext = 314, kPrev = 318, kBwda = 322;
  struct Pointer {
    int vobu, at;
    uint32_t value;
  };
  // Pointers stop at the cell's edge: VOBU 2 has no next and VOBU 3 no previous, although both
  // neighbours exist in the file, because the cells meet there. 0x3FFFFFFF is the value expected
  // where there is no target.
  for (const Pointer& p :
       {Pointer{0, kFwda + 4 * 18, to(0, 1)}, Pointer{0, kFwda + 4 * 17, to(0, 1)},
        Pointer{0, kFwda + 4 * 16, 0x3FFFFFFF}, Pointer{0, kFwda, 0x3FFFFFFF}, Pointer{0, kNext, to(0, 1)},
        Pointer{0, kPrev, 0x3FFFFFFF}, Pointer{0, kBwda, 0x3FFFFFFF}, Pointer{2, kBwda, to(2, 1)},
        Pointer{2, kBwda + 4, to(2, 1)}, Pointer{2, kBwda + 8, 0x3FFFFFFF}, Pointer{2, kNext, 0x3FFFFFFF},
        Pointer{3, kPrev, 0x3FFFFFFF}, Pointer{4, kNext, to(4, 5)}, Pointer{4, kPrev, to(4, 3)}})
    EXPECT_EQ(dsi32(p.vobu, p.at), p.value) << "VOBU " << p.vobu << ", DSI byte " << p.at;
  // a_synca: the first pack of each audio stream in the VOBU; the NAV pack
  // is followed by the GOP's first video pack.
  for (std::size_t v = 0; v < layout.vobus.size(); ++v) {
    const uint32_t first = layout.vobus[v].firstSector;
    // Byte 17 is the stream ID of the first packet: 14 bytes of pack header, then the prefix 00 00
    // 01. 0xE0 is the first video stream.
    EXPECT_EQ(vob[(std::size_t{first} + 1) * 2048 + 17], 0xE0) << "VOBU " << v;
    const uint8_t* synci = vob.data() + std::size_t{first} * 2048 + 1031 + 402;
    for (int a = 0; a < 2; ++a) {
      // Stays at this value when the search finds no pack. The second check below then fails, so a
      // table that agrees with an absent stream does not pass.
      uint32_t expected = 0x3FFF;
      for (uint32_t s = first; s <= layout.vobus[v].lastSector; ++s) {
        const uint8_t* p = vob.data() + std::size_t{s} * 2048;
        // Byte 22 is the length of the optional PES header fields, so the payload starts at 23
        // plus that length. Its first byte is the substream number, 0x80 for the first AC-3 stream
        // and 0x81 for the second.
        if (p[17] == 0xBD && p[23 + p[22]] == 0x80 + a) {
          expected = s - first;
          break;
        }
      }
      EXPECT_EQ((synci[2 * a] << 8) | synci[2 * a + 1], static_cast<int>(expected)) << "VOBU " << v << ", stream " << a;
      EXPECT_NE(expected, 0x3FFFu) << "VOBU " << v << ", stream " << a;
    }
  }
  // Cell elapsed time (PCI e_eltm, DSI c_eltm): clock seconds, then the
  // frames of the second begun, 30 fps flag.
  struct Elapsed {
    int vobu;
    std::array<uint8_t, 4> bcd;
  };
  // Times start again in each cell, so VOBU 3 is back at zero. VOBU 4 begins 15 frames or 0.5005 s
  // into cell 2, giving frame 15 in BCD, 0x15 with the rate flag 0xC0. VOBUs 2 and 5 begin 30
  // frames in, at 1.001 s, which is second 1 and frame 0.
  for (const Elapsed& e : {Elapsed{0, {0, 0, 0, 0xC0}}, Elapsed{2, {0, 0, 1, 0xC0}}, Elapsed{3, {0, 0, 0, 0xC0}},
                           Elapsed{4, {0, 0, 0, 0xC0 | 0x15}}, Elapsed{5, {0, 0, 1, 0xC0}}}) {
    const uint8_t* nav = vob.data() + std::size_t{layout.vobus[e.vobu].firstSector} * 2048;
    // The outer parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ((std::array<uint8_t, 4>{nav[1031 + 28], nav[1031 + 29], nav[1031 + 30], nav[1031 + 31]}), e.bcd)
        << e.vobu;
    EXPECT_EQ((std::array<uint8_t, 4>{nav[45 + 24], nav[45 + 25], nav[45 + 26], nav[45 + 27]}), e.bcd) << e.vobu;
  }
  // Time map of a 1-second unit built from the layout meets the rule: the
  // times 1, 2 and 3 s of the 3.003-second title.
  std::vector<uint32_t> entries;
  // t takes the values 90000, 180000 and 270000, the last just below the duration of 270270.
  for (int64_t t = 90000; t < layout.durationTicks; t += 90000)
    for (const FinishedVobu& v : layout.vobus)
      if (v.startPts <= layout.firstPts + t && layout.firstPts + t < v.endPts) entries.push_back(v.firstSector);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(test::CheckTimeMap(report, 1, entries), "");
  std::vector<uint32_t> tooMany = entries;
  tooMany.push_back(layout.vobus.back().firstSector);
  EXPECT_EQ(test::CheckTimeMap(report, 1, tooMany), "4 entries, the title holds 3 whole units");
  // The same through libdvdread's structure of a VTS time map.
  vts_tmap_t map{};
  map.tmu = 1;
  map.nr_of_entries = static_cast<uint16_t>(entries.size());
  // The map borrows the vector's storage, so entries must outlive the checks and may not be
  // resized while the map is in use; the bad variants are made on copies.
  map.map_ent = entries.data();
  vts_tmapt_t tmapt{};
  tmapt.nr_of_tmaps = 1;
  tmapt.tmap = &map;
  EXPECT_EQ(test::CheckTimeMap(report, &tmapt), "");
  EXPECT_EQ(test::CheckTimeMap(report, nullptr), "no time map");
  std::vector<uint32_t> shifted = entries;
  // Putting sector 0 in front and dropping the last entry keeps the count at 3. The count check
  // cannot catch this one, so the checker has to compare the entries themselves: entry 0 now names
  // VOBU 0, which ends before 1 s.
  shifted.insert(shifted.begin(), 0);
  shifted.pop_back();
  EXPECT_NE(test::CheckTimeMap(report, 1, shifted).find("entry 0"), std::string::npos);
}

TEST_F(FinishedTitleMux, FfprobeAndFfmpegReadTheTitle) {
  test::TempFolder out;
  Mux(Streams(), out.path());
  const std::string vob = ShellQuote(out.File("VTS_01_1.VOB"));
  const test::CommandResult probe = RunCommand(
      "ffprobe -v error -show_entries stream=codec_name,width,height,r_frame_rate,sample_rate,channels "
      "-show_entries format=duration -of compact " +
      vob);
  ASSERT_EQ(probe.exitCode, 0) << probe.err;
  // The compact writer prints a stream's fields on one line, so a single search ties the codec to
  // its size and rate.
  EXPECT_NE(probe.out.find("codec_name=mpeg2video|width=720|height=480|r_frame_rate=30000/1001"), std::string::npos)
      << probe.out;
  EXPECT_NE(probe.out.find("codec_name=ac3|sample_rate=48000|channels=2"), std::string::npos) << probe.out;
  EXPECT_NE(probe.out.find("codec_name=ac3|sample_rate=48000|channels=6"), std::string::npos) << probe.out;
  const std::size_t at = probe.out.find("duration=");
  ASSERT_NE(at, std::string::npos);
  // Skips the nine characters of "duration=". 90 frames last 3.003 s, and the tolerance is a
  // little over one frame.
  EXPECT_NEAR(std::stod(probe.out.substr(at + 9)), 90 * 1001 / 30000.0, 0.04) << probe.out;
  // ffmpeg can report damaged data and still exit with 0, so its error output is folded into out
  // and has to be empty as well.
  const test::CommandResult decode = RunCommand("ffmpeg -v error -i " + vob + " -map 0 -f null - 2>&1");
  EXPECT_EQ(decode.exitCode, 0);
  EXPECT_EQ(decode.out, "");
}

// Offsets inside a pack of the fields the broken VOBs change.
int FindPack(const std::vector<uint8_t>& vob, int from, const std::function<bool(const uint8_t*)>& is) {
  // Sectors are counted from the start of the VOB and the predicate gets the first byte of the
  // pack. The result is -1 when no pack fits, which callers must rule out before they use it as an
  // offset.
  for (int s = from; s < static_cast<int>(vob.size() / 2048); ++s)
    if (is(vob.data() + std::size_t(s) * 2048)) return s;
  return -1;
}
// Writes a 33-bit time into five bytes: the prefix and bits 32 to 30, then two groups of 15 bits,
// with a marker bit of 1 after each of the three parts. With prefix 3 and 90000 the bytes are 31
// 00 05 BF 21 in hex.
void PutTimestamp(uint8_t* p, int prefix, int64_t ts) {
  p[0] = static_cast<uint8_t>((prefix << 4) | ((ts >> 29) & 0x0E) | 0x01);
  p[1] = static_cast<uint8_t>(ts >> 22);
  p[2] = static_cast<uint8_t>(((ts >> 14) & 0xFE) | 0x01);
  p[3] = static_cast<uint8_t>(ts >> 7);
  p[4] = static_cast<uint8_t>(((ts << 1) & 0xFE) | 0x01);
}
// Reads back what PutTimestamp writes, dropping prefix and marker bits without checking them: 31
// 00 05 BF 21 gives 65536 + 24448 + 16 = 90000.
int64_t GetTimestamp(const uint8_t* p) {
  return (int64_t{(p[0] >> 1) & 7} << 30) | (int64_t{p[1]} << 22) | (int64_t{p[2] >> 1} << 15) | (int64_t{p[3]} << 7) |
         (p[4] >> 1);
}

TEST_F(FinishedTitleMux, VobsBrokenByHandFailAtTheBreak) {
  test::TempFolder out;
  const FinishedTitleLayout layout = Mux(Streams(), out.path());
  const std::vector<uint8_t> vob = ReadAll(out.File("VTS_01_1.VOB"));
  // The untouched VOB has to pass first; otherwise the failures below would not prove that the
  // breaks caused them.
  ASSERT_TRUE(CheckSystemTargetModel(vob).ok);
  // The upper two bits of byte 21 say that both PTS and DTS are present. The case that moves both
  // times relies on this, since it reads them at fixed places.
  auto isVideoWithDts = [](const uint8_t* p) { return p[17] == 0xE0 && (p[21] & 0xC0) == 0xC0; };
  // The lowest bit of byte 21 announces a PES extension, the part of the header that holds the
  // buffer size.
  auto isAudioWithBufferSize = [](const uint8_t* p) { return p[17] == 0xBD && (p[21] & 0x01); };
  const int secondNav = static_cast<int>(layout.vobus[2].firstSector);
  // The search starts after the NAV pack of vobus[2], so a second of the title has gone by and
  // moving a time back by ten frames keeps it positive.
  const int latePicture = FindPack(vob, secondNav + 1, isVideoWithDts);
  const int audio = FindPack(vob, 1, isAudioWithBufferSize);
  // Also rules out FindPack's -1, which would make breakIt write in front of the buffer.
  ASSERT_GT(latePicture, 0);
  ASSERT_GT(audio, 0);
  struct Case {
    const char* what;
    int sector;
    std::function<void(uint8_t*)> breakIt;
    const char* field;
  };
  const std::vector<Case> cases = {
      {"an SCR moved back", 40,
       [](uint8_t* p) {
         // SCR base of the pack before it, bits 14..0 lowered by 64.
         p[8] = static_cast<uint8_t>(p[8] & 0x07);
         // Together the three writes clear bits 14 to 0 of the SCR base. The masks on bytes 8 and
         // 6 keep the marker bits and the higher bits, so the clock falls back to a multiple of
         // 32768 and the pack is still well formed.
         p[7] = 0;
         p[6] = static_cast<uint8_t>(p[6] & 0xFC);
       },
       "SCR"},
      {"a picture that arrives late", latePicture,
       [](uint8_t* p) {
         // Both times move 30030 ticks, ten frames, earlier. Their distance stays the same, so
         // what the model objects to is that the data arrives after its decoding time.
         const int64_t pts = GetTimestamp(p + 23), dts = GetTimestamp(p + 28);
         PutTimestamp(p + 23, 3, pts - 30030);
         PutTimestamp(p + 28, 1, dts - 30030);
       },
       "video DTS"},
      {"an audio buffer size exceeded", audio,
       [](uint8_t* p) {
         // The first PES of the stream declares 1,024 bytes instead of 4,096.
         const int at = 23 + (((p[21] >> 6) == 2) ? 5 : 0);
         // at points to the extension's flag byte, after a PTS of five bytes if there is one. The
         // two bytes behind it hold the marker 01, a scale bit and a 13-bit size; 0x40 0x08 means
         // scale 0 and size 8, in units of 128 bytes.
         p[at + 1] = 0x40;
         p[at + 2] = 0x08;
       },
       "P-STD_buffer_size"},
      {"a wrong vobu_s_ptm", secondNav,
       [](uint8_t* p) {
         uint8_t* s = p + 45 + 12;
         // vobu_s_ptm lies 12 bytes into the PCI data, which starts at byte 45. Adding 3003 makes
         // it one frame late, so it no longer agrees with the video that follows.
         const uint32_t v = (uint32_t{s[0]} << 24 | uint32_t{s[1]} << 16 | uint32_t{s[2]} << 8 | s[3]) + 3003;
         s[0] = static_cast<uint8_t>(v >> 24);
         s[1] = static_cast<uint8_t>(v >> 16);
         s[2] = static_cast<uint8_t>(v >> 8);
         s[3] = static_cast<uint8_t>(v);
       },
       "vobu_s_ptm"},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so one break cannot cause or hide the failure of the
    // next.
    std::vector<uint8_t> broken = vob;
    c.breakIt(broken.data() + std::size_t(c.sector) * 2048);
    const test::SystemTargetReport report = CheckSystemTargetModel(broken);
    EXPECT_FALSE(report.ok) << c.what;
    EXPECT_NE(report.field.find(c.field), std::string::npos) << c.what << ": " << report.violation;
    // The late picture is held to the field name alone; the other breaks must be reported at the
    // very sector that was changed.
    if (std::string(c.field) != "video DTS") {
      EXPECT_EQ(report.sector, static_cast<uint32_t>(c.sector)) << c.what << ": " << report.violation;
    }
  }
}

TEST_F(FinishedTitleMux, StreamsAboveTheMuxRateAreRefusedWithTheReason) {
  test::TempFolder work;
  // Equal minimum and maximum rates hold the video at 20 Mbit/s, about twice what a DVD's
  // multiplex can carry. The huge scene change threshold keeps ffmpeg from adding key frames
  // outside the GOPs of 15.
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=720x480:rate=30000/1001 -t 1 -c:v mpeg2video "
                       "-g 15 -flags +cgop -sc_threshold 1000000000 -b:v 20M -minrate 20M -maxrate 20M -bufsize "
                       "1835008 -f mpeg2video " +
                       ShellQuote(work.File("v.m2v")))
                .exitCode,
            0);
  film::TitleStreams title = Streams();
  title.video.file = work.File("v.m2v");
  // The clip lasts one second, so the usual second chapter at frame 45 does not exist in it and
  // could be refused before the rate is.
  title.chapterFrames = {0};
  FinishedTitleLayout layout;
  std::string error;
  EXPECT_EQ(WriteFinishedTitleVobs(title, work.path(), 2, layout, {}, error), FinishedMuxStatus::Failed);
  EXPECT_NE(error.find("mux rate"), std::string::npos) << error;
  EXPECT_FALSE(test::RunCommand("test -e " + ShellQuote(work.File("VTS_02_1.VOB"))).exitCode == 0);
}

TEST_F(FinishedTitleMux, TitleSplitsIntoVobFilesAtVobuBoundaries) {
  test::TempFolder out;
  FinishedTitleLayout whole = Mux(Streams(), out.path());
  // Has to be read now: the second run writes into the same folder and replaces VTS_01_1.VOB with
  // a shorter file.
  const std::vector<uint8_t> one = ReadAll(out.File("VTS_01_1.VOB"));
  // A limit that three VOBUs never fit: one or two per file.
  FinishedMuxHooks hooks;
  hooks.vobFileSectorLimit = 450;
  FinishedTitleLayout layout;
  std::string error;
  ASSERT_EQ(WriteFinishedTitleVobs(Streams(), out.path(), 1, layout, hooks, error), FinishedMuxStatus::Done) << error;
  // Six VOBUs with at most two to a file need three files or more.
  ASSERT_GE(layout.vobFileSectors.size(), 3u);
  std::vector<uint8_t> joined;
  std::vector<std::string> files;
  // Sector numbers in the layout run on through the whole title, so the start of a file is the sum
  // of the sizes of those before it.
  uint32_t first = 0;
  for (std::size_t f = 0; f < layout.vobFileSectors.size(); ++f) {
    const std::string name = out.File("VTS_01_" + std::to_string(f + 1) + ".VOB");
    files.push_back(name);
    const std::vector<uint8_t> part = ReadAll(name);
    EXPECT_EQ(part.size(), std::size_t{layout.vobFileSectors[f]} * 2048) << name;
    EXPECT_LE(layout.vobFileSectors[f], 450u) << name;
    // Each file opens with a VOBU's NAV pack.
    EXPECT_TRUE(std::any_of(layout.vobus.begin(), layout.vobus.end(), [&](const FinishedVobu& v) {
      return v.firstSector == first;
    })) << name;
    first += layout.vobFileSectors[f];
    joined.insert(joined.end(), part.begin(), part.end());
  }
  // The file after the last one in the layout must not exist, so nothing was written that the
  // layout leaves out.
  EXPECT_NE(
      RunCommand("test -e " + ShellQuote(out.File("VTS_01_" + std::to_string(files.size() + 1) + ".VOB"))).exitCode, 0);
  // The same sectors as one file, and the files in order pass as one title.
  EXPECT_EQ(joined, one);
  EXPECT_EQ(layout.vobus.size(), whole.vobus.size());
  const test::SystemTargetReport report = CheckSystemTargetModel(files);
  EXPECT_TRUE(report.ok) << report.violation;
}

// repeat_first_field set on every fourth picture in decode order, in a
// sequence made interlaced (progressive_sequence 0): the pictures are
// progressive frames, so a decoder shows a third field, as 3:2 pulldown does.
int RepeatFields(std::vector<uint8_t>& es) {
  int picture = 0, repeated = 0;
  for (std::size_t i = 0; i + 9 < es.size(); ++i) {
    // 00 00 01 B5 starts an extension, and the upper half of the next byte tells its kind: 1 is
    // the sequence extension, 8 the picture coding extension, one per picture here.
    if (es[i] != 0 || es[i + 1] != 0 || es[i + 2] != 1 || es[i + 3] != 0xB5) continue;
    // With progressive_sequence 1 the same repeat flag would mean whole repeated frames instead of
    // one more field, so it has to be cleared throughout the stream.
    if ((es[i + 4] >> 4) == 1) es[i + 5] &= 0xF7;  // progressive_sequence 0
    if ((es[i + 4] >> 4) != 8) continue;
    EXPECT_TRUE(es[i + 8] & 0x80) << "progressive_frame";
    // Picks pictures 1, 5, 9 and so on up to 89, counted from 0. In 90 pictures that makes 23, so
    // the title grows from 180 to 203 fields.
    if (picture++ % 4 == 1) {
      es[i + 7] |= 0x02;  // repeat_first_field
      ++repeated;
    }
  }
  return repeated;
}

TEST_F(FinishedTitleMux, RepeatedFieldsKeepTimesExact) {
  test::TempFolder out;
  std::vector<uint8_t> es = ReadAll(folder_->File("v.m2v"));
  const int repeated = RepeatFields(es);
  // Guards against a stream in which the scan finds too few pictures, where the rest of the test
  // would prove little.
  ASSERT_GT(repeated, 10);
  {
    // The block closes the file, so its bytes are on disk before the multiplexer opens it.
    std::ofstream file(out.File("rff.m2v"), std::ios::binary);
    file.write(reinterpret_cast<const char*>(es.data()), static_cast<std::streamsize>(es.size()));
  }
  VideoElementaryStream video;
  std::string error;
  ASSERT_TRUE(ReadVideoElementaryStream(es, video, error)) << error;
  EXPECT_EQ(video.displayedFields, 180 + repeated);
  film::TitleStreams title = Streams();
  title.video.file = out.File("rff.m2v");
  title.audio.resize(1);
  const FinishedTitleLayout layout = Mux(title, out.path());
  // Half-frame times: 1,501.5 ticks a field, counted over the whole title.
  EXPECT_EQ(layout.durationTicks, FieldTicks(180 + repeated));
  const test::SystemTargetReport report = CheckSystemTargetModel({out.File("VTS_01_1.VOB")});
  EXPECT_TRUE(report.ok) << report.violation;
  ASSERT_EQ(report.vobus.size(), layout.vobus.size());
  for (std::size_t v = 0; v < layout.vobus.size(); ++v) {
    // An odd number of fields ends on half a tick, 203 fields being 304804.5 ticks, so stream and
    // layout may round differently by one.
    EXPECT_NEAR(static_cast<double>(report.vobus[v].startPts), static_cast<double>(layout.vobus[v].startPts), 1) << v;
    EXPECT_NEAR(static_cast<double>(report.vobus[v].endPts), static_cast<double>(layout.vobus[v].endPts), 1) << v;
  }
  const test::CommandResult decode =
      RunCommand("ffmpeg -v error -i " + ShellQuote(out.File("VTS_01_1.VOB")) + " -f null - 2>&1");
  EXPECT_EQ(decode.exitCode, 0);
  EXPECT_EQ(decode.out, "");
}

// Chapter starts forced as key frames leave short GOPs before them (GOPs
// of 15, 5, 15, 15, 15, 4, 15 and 6 frames): they join the VOBU before, so
// every VOBU lasts 0.4 to 1.0 s and every chapter opens its own cell.
TEST_F(FinishedTitleMux, ShortGopsJoinTheVobuBefore) {
  test::TempFolder out;
  ASSERT_EQ(
      RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=720x480:rate=30000/1001 -t 3 -c:v mpeg2video "
                 "-g 15 -flags +cgop -sc_threshold 1000000000 -force_key_frames 0.6673,2.3023 -b:v 6M -maxrate 9M "
                 "-bufsize 1835008 -f mpeg2video " +
                 ShellQuote(out.File("k.m2v")))
          .exitCode,
      0);
  film::TitleStreams title = Streams();
  title.video.file = out.File("k.m2v");
  title.chapterFrames = {0, 20, 69};
  const FinishedTitleLayout layout = Mux(title, out.path());
  std::vector<int64_t> frames;
  for (const FinishedVobu& v : layout.vobus) {
    frames.push_back((v.endPts - v.startPts) / 3003);
    // 36000 ticks are 0.4 s. A GOP of 5 frames lasts 15015 ticks and would fail alone; joined to
    // the 15 before it, it makes 60060.
    EXPECT_GE(v.endPts - v.startPts, 36000) << "VOBU " << frames.size() - 1;
    EXPECT_LE(v.endPts - v.startPts, 90000) << "VOBU " << frames.size() - 1;
  }
  // The GOPs join as 15 + 5, 15, 15, 15 + 4 and 15 + 6. The sums before VOBUs 1 and 4 are 20 and
  // 69, the chapter frames, which is why the cells below start there.
  EXPECT_EQ(frames, (std::vector<int64_t>{20, 15, 15, 19, 21}));
  ASSERT_EQ(layout.cells.size(), 3u);
  EXPECT_EQ(layout.cells[1].firstSector, layout.vobus[1].firstSector);
  EXPECT_EQ(layout.cells[2].firstSector, layout.vobus[4].firstSector);
  EXPECT_EQ(layout.cells[2].startPts - layout.cells[0].startPts, 69 * 3003);
  const test::SystemTargetReport report = CheckSystemTargetModel({out.File("VTS_01_1.VOB")});
  EXPECT_TRUE(report.ok) << report.violation;
  EXPECT_EQ(report.vobus.size(), 5u);
}

// 16-bit LPCM at 48 kHz beside AC-3: substream 0xA0 + n with its frame
// number and sample format, packets of whole samples.
TEST_F(FinishedTitleMux, LpcmBesideAc3PassesTheModel) {
  test::TempFolder out;
  // Raw big-endian samples without a header, the byte order LPCM has on a DVD.
  ASSERT_EQ(RunCommand("ffmpeg -v error -y -f lavfi -i sine=frequency=330:sample_rate=48000 -t 3 -ac 2 -f s16be " +
                       ShellQuote(out.File("a.pcm")))
                .exitCode,
            0);
  film::TitleStreams title = Streams();
  title.audio[1].file = out.File("a.pcm");
  title.audio[1].coding = film::AudioCoding::Lpcm;
  title.audio[1].channels = 2;
  title.audio[1].lfe = false;
  // 48000 samples of 16 bits in 2 channels.
  title.audio[1].bitRate = 1536000;
  const FinishedTitleLayout layout = Mux(title, out.path());
  const test::SystemTargetReport report = CheckSystemTargetModel({out.File("VTS_01_1.VOB")});
  ASSERT_TRUE(report.ok) << report.violation;
  ASSERT_EQ(report.audioFrames.size(), 2u);
  EXPECT_EQ(report.audioFrames[1], 1800);  // 3 s of frames of 1/600 s
  const std::string vob = ShellQuote(out.File("VTS_01_1.VOB"));
  const test::CommandResult probe =
      RunCommand("ffprobe -v error -show_entries stream=codec_name,sample_rate,channels -of compact " + vob);
  EXPECT_NE(probe.out.find("codec_name=pcm_dvd|sample_rate=48000|channels=2"), std::string::npos) << probe.out;
  const test::CommandResult decode = RunCommand("ffmpeg -v error -i " + vob + " -map 0 -f null - 2>&1");
  EXPECT_EQ(decode.exitCode, 0);
  EXPECT_EQ(decode.out, "");
  // The decoded LPCM is the input's samples.
  const test::CommandResult pcm =
      RunCommand("ffmpeg -v error -i " + vob + " -map 0:a:1 -f s16be -y " + ShellQuote(out.File("back.pcm")) + " 2>&1");
  EXPECT_EQ(pcm.exitCode, 0) << pcm.out;
  // Compares the whole files, so a lost or added sample fails as well as a changed one.
  EXPECT_EQ(ReadAll(out.File("back.pcm")), ReadAll(out.File("a.pcm")));
}

TEST_F(FinishedTitleMux, UnusableInputsAreNamedWithTheReason) {
  test::TempFolder out;
  struct Case {
    const char* what;
    std::function<void(film::TitleStreams&)> change;
    // A std::string, unlike in the other tables, because some messages contain the path of the
    // temporary folder and are put together at run time.
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a missing video", [&](film::TitleStreams& t) { t.video.file = out.File("none.m2v"); },
       out.File("none.m2v") + ": No such file or directory"},
      {"a folder as audio", [&](film::TitleStreams& t) { t.audio[1].file = out.path(); }, out.path() + ": a folder"},
      {"AC-3 bytes as video", [&](film::TitleStreams& t) { t.video.file = t.audio[0].file; },
       ": video stream, byte 0: no sequence header"},
      {"LPCM at 44.1 kHz",
       [&](film::TitleStreams& t) {
         t.audio[0].coding = film::AudioCoding::Lpcm;
         t.audio[0].sampleRate = 44100;
       },
       "LPCM is multiplexed at 48 kHz with 1 to 8 channels"},
      {"LPCM of half samples",
       [&](film::TitleStreams& t) {
         t.audio[0].coding = film::AudioCoding::Lpcm;
         t.audio[0].channels = 3;
         t.audio[0].file = out.File("odd.pcm");
         // Five bytes, where one sample of three channels takes six. The temporary stream closes
         // at the end of the statement, so the file is complete when the multiplexer reads it.
         std::ofstream(out.File("odd.pcm")) << "12345";
       },
       "odd.pcm: not whole 16-bit samples of 3 channels"},
      {"nine audio streams", [&](film::TitleStreams& t) { t.audio.resize(9, t.audio[0]); }, "more than 8"},
      {"a video that goes on after its sequence end code",
       [&](film::TitleStreams& t) {
         std::ifstream in(t.video.file, std::ios::binary);
         // The shared video is read before t.video.file is pointed at the new file; after that its
         // path is no longer at hand.
         const std::string once{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
         t.video.file = out.File("twice.m2v");
         // The length 4 is needed because the literal begins with zero bytes and would otherwise
         // be taken as an empty string.
         std::ofstream(t.video.file, std::ios::binary) << once << std::string("\0\0\1\xB7", 4) << once;
       },
       ": a sequence end code before the end of the stream"},
  };
  for (const Case& c : cases) {
    film::TitleStreams title = Streams();
    c.change(title);
    FinishedTitleLayout layout;
    std::string error;
    EXPECT_EQ(WriteFinishedTitleVobs(title, out.path(), 1, layout, {}, error), FinishedMuxStatus::Failed) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    // The cases share one folder, so a file left behind by one refusal would fail here at once.
    EXPECT_NE(RunCommand("test -e " + ShellQuote(out.File("VTS_01_1.VOB"))).exitCode, 0) << c.what;
  }
}

TEST_F(FinishedTitleMux, AFolderThatCannotBeWrittenIsNamed) {
  test::TempFolder out;
  FinishedTitleLayout layout;
  std::string error;
  // The multiplexer does not create the folder; the error names the first file it could not open.
  EXPECT_EQ(WriteFinishedTitleVobs(Streams(), out.File("missing"), 1, layout, {}, error), FinishedMuxStatus::Failed);
  EXPECT_EQ(error, out.File("missing/VTS_01_1.VOB") + ": cannot be written");
  EXPECT_TRUE(layout.vobus.empty());
  // Title set numbers have two digits in the file names, so 100 is refused although the folder is
  // fine. The exact comparison also shows that the earlier error text is replaced, not added to.
  EXPECT_EQ(WriteFinishedTitleVobs(Streams(), out.path(), 100, layout, {}, error), FinishedMuxStatus::Failed);
  EXPECT_EQ(error, "title set number out of range");
}

TEST_F(FinishedTitleMux, ChaptersOnlyAtGopStartsAndCancelLeavesNoFile) {
  test::TempFolder out;
  film::TitleStreams title = Streams();
  FinishedTitleLayout layout;
  std::string error;
  // Frame 20 lies inside the second GOP. 30 and 15 both open GOPs, so their order is the one thing
  // wrong. 90 is one past the last picture, 89.
  for (const auto& [chapters, message] :
       {std::pair{std::vector<int64_t>{0, 20}, "chapter at frame 20 is not the first picture of a GOP"},
        std::pair{std::vector<int64_t>{0, 30, 15}, "chapter at frame 15: chapter frames are not ascending"},
        std::pair{std::vector<int64_t>{0, 90}, "chapter at frame 90 is past the title's end"}}) {
    title.chapterFrames = chapters;
    EXPECT_EQ(WriteFinishedTitleVobs(title, out.path(), 1, layout, {}, error), FinishedMuxStatus::Failed) << message;
    EXPECT_EQ(error, message);
  }

  int progressCalls = 0;
  FinishedMuxHooks hooks;
  hooks.progress = [&](int, int) { ++progressCalls; };
  // Asks for the stop once the second progress call has been made. The count of exactly 2 below
  // shows that the multiplexer heeds it before it reports progress again.
  hooks.cancelled = [&] { return progressCalls >= 2; };
  EXPECT_EQ(WriteFinishedTitleVobs(Streams(), out.path(), 1, layout, hooks, error), FinishedMuxStatus::Cancelled);
  EXPECT_EQ(progressCalls, 2);
  // Cancelling must leave no partly written VOB that could be taken for a finished one.
  EXPECT_NE(RunCommand("test -e " + ShellQuote(out.File("VTS_01_1.VOB"))).exitCode, 0);
}

}  // namespace
}  // namespace brambling

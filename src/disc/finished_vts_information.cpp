// VTS_nn_0.IFO of the finished disc: the title as the multiplexer laid it
// out, the menus as the intermediate disc's writer writes them with the
// finished disc's rules.
#include <algorithm>
#include <cstring>

#include "base/text_fields.h"
#include "disc/finished_information.h"
#include "disc/vts_information.h"
#include "nav/button_command.h"

namespace brambling {

namespace {

constexpr int kMaxChapters = 99;

int64_t CellTicks(const FinishedCell& cell) { return std::max<int64_t>(0, cell.endPts - cell.startPts); }

int64_t TitleTicks(const FinishedTitleLayout& title) {
  int64_t ticks = 0;
  for (const FinishedCell& cell : title.cells) ticks += CellTicks(cell);
  return ticks;
}

int VobCount(const FinishedTitleLayout& title) {
  int vobs = 0;
  for (const FinishedCell& cell : title.cells) vobs = std::max(vobs, cell.vobId);
  return vobs;
}

// The number of VOBUs of the title that start before the sector.
int VobuIndexOfSector(const FinishedTitleLayout& title, uint32_t sector) {
  auto at = std::lower_bound(title.vobus.begin(), title.vobus.end(), sector,
                             [](const FinishedVobu& v, uint32_t s) { return v.firstSector < s; });
  return static_cast<int>(at - title.vobus.begin());
}

struct FinishedVtsInputs {
  int v, d;                  // title set index, DomainIndex
  int firstPage, pageCount;  // of the title set's menus
  uint32_t menuSectors;
  uint32_t titleSectors;
};

// --- Title tables ----------------------------------------------------------------

// cell_playback_t's first byte for a seamless single-angle title: the
// first cell starts the time stamps (stc_discontinuity), every later one
// plays on seamlessly, and one that opens another VOB also starts them anew.
uint8_t CellCategory(const FinishedTitleLayout& title, int i) {
  if (i == 0) return 0x02;                                                // stc_discontinuity
  return title.cells[i].vobId == title.cells[i - 1].vobId ? 0x08 : 0x0A;  // seamless_play (+ stc_discontinuity)
}

std::vector<uint8_t> WriteFinishedPgcit(const Project& project, const FinishedTitleLayout& title,
                                        const FinishedVtsInputs& in, int titleSetCount) {
  const int n = static_cast<int>(title.cells.size());
  TitleChain chain;
  chain.programs = n;
  for (int i = 0; i < n; ++i) chain.programMap.push_back(static_cast<uint8_t>(i + 1));  // a cell per chapter
  chain.playbackTime = PlaybackTimeOf(TitleTicks(title));
  for (std::size_t a = 0; a < title.streams.audio.size() && a < 8; ++a)
    chain.audioControl.push_back(static_cast<uint16_t>(0x8000 | a << 8));  // available, stream a
  const bool last = in.v == titleSetCount - 1;
  chain.post = TitlePostCommand(project.playbackPattern, last, in.d, DiscTargetsOf(project));
  for (int i = 0; i < n; ++i) {
    const FinishedCell& cell = title.cells[i];
    chain.cells.push_back({CellCategory(title, i), PlaybackTimeOf(CellTicks(cell)), cell.firstSector,
                           cell.lastVobuStartSector, cell.lastSector, cell.vobId, cell.cellId});
  }
  return WriteTitlePgcit(chain);
}

std::vector<uint8_t> WriteFinishedCellAddresses(const FinishedTitleLayout& title) {
  std::vector<CellAddress> cells;
  for (const FinishedCell& cell : title.cells)
    cells.push_back({cell.vobId, cell.cellId, cell.firstSector, cell.lastSector});
  return WriteCellAddressTable(VobCount(title), cells);
}

std::vector<uint8_t> WriteFinishedVobuMap(const FinishedTitleLayout& title) {
  std::vector<uint32_t> starts;
  for (const FinishedVobu& vobu : title.vobus) starts.push_back(vobu.firstSector);
  return WriteVobuAddressMap(starts);
}

std::vector<uint8_t> WriteFinishedVtsiMat(const Project& project, const FinishedTitleLayout& title,
                                          const FinishedVtsInputs& in, const VtsTableSectors& plan,
                                          const FinishedDiscSettings& settings) {
  std::vector<uint8_t> table(kSectorSize);
  uint8_t* mat = table.data();
  const bool menus = in.pageCount > 0;
  WriteVtsiMatHead(mat, plan, in.titleSectors, in.menuSectors, menus);

  const film::DisplayAspect menuAspect =
      project.menuAspect[in.d] == Aspect4x3 ? film::DisplayAspect::Standard4x3 : film::DisplayAspect::Wide16x9;
  const std::array<uint8_t, 2> menuVideo = FinishedVideoAttributes(menuAspect);
  std::memcpy(mat + 0x100, menuVideo.data(), 2);  // vtsm_video_attr
  const bool menuAudio = menus && settings.menuSilentAc3;
  PutBe16(mat + 0x102, menuAudio ? 1 : 0);                                  // nr_of_vtsm_audio_streams
  if (menuAudio) std::memcpy(mat + 0x104, kAc3StereoAttributes.data(), 8);  // vtsm_audio_attr
  PutBe16(mat + 0x154, menus ? 1 : 0);                                      // nr_of_vtsm_subp_streams

  const std::array<uint8_t, 2> video = FinishedVideoAttributes(title.streams.video.aspect);
  std::memcpy(mat + 0x200, video.data(), 2);  // vts_video_attr
  const std::size_t audioStreams = std::min<std::size_t>(title.streams.audio.size(), 8);
  PutBe16(mat + 0x202, static_cast<uint32_t>(audioStreams));  // nr_of_vts_audio_streams
  for (std::size_t a = 0; a < audioStreams; ++a) {
    const std::array<uint8_t, 8> audio = FinishedAudioAttributes(title.streams.audio[a]);
    std::memcpy(mat + 0x204 + 8 * a, audio.data(), 8);  // vts_audio_attr[a]
  }
  PutBe16(mat + 0x254, 0);  // nr_of_vts_subp_streams: none in the title
  return table;
}

}  // namespace

// --- Times ---------------------------------------------------------------------

BcdTime PlaybackTimeOf(int64_t ticks) { return BcdTimeFromClockTicks(ticks); }

FinishedTimeMap FinishedTimeMapOf(const FinishedTitleLayout& title) {
  FinishedTimeMap map;
  const int64_t duration = title.durationTicks;
  if (duration <= 0 || title.vobus.empty()) return map;
  // Entries (i + 1) × unit < duration: (duration - 1) / unit of them.
  const int64_t unitSpan = kTicksPerSecond;
  int64_t unit = 1;
  while ((duration - 1) / (unit * unitSpan) > kMaxFinishedTimeMapEntries) ++unit;
  map.unitSeconds = static_cast<int>(std::min<int64_t>(unit, 255));
  const int64_t count = std::min<int64_t>((duration - 1) / (map.unitSeconds * unitSpan), kMaxFinishedTimeMapEntries);

  auto vobOf = [&title](const FinishedVobu& vobu) {
    return vobu.cell >= 0 && vobu.cell < static_cast<int>(title.cells.size()) ? title.cells[vobu.cell].vobId : 1;
  };
  std::size_t at = 0;  // the VOBU holding the time: the last one starting at or before it
  int previousVob = vobOf(title.vobus.front());
  for (int64_t i = 0; i < count; ++i) {
    const int64_t pts = title.firstPts + (i + 1) * map.unitSeconds * unitSpan;
    while (at + 1 < title.vobus.size() && title.vobus[at + 1].startPts <= pts) ++at;
    const int vob = vobOf(title.vobus[at]);
    uint32_t entry = title.vobus[at].firstSector & 0x7FFFFFFFu;
    if (vob != previousVob) entry |= 0x80000000u;  // discontinuity: another VOB
    previousVob = vob;
    map.entries.push_back(entry);
  }
  return map;
}

// --- Attributes ----------------------------------------------------------------

std::array<uint8_t, 2> FinishedVideoAttributes(film::DisplayAspect aspect) {
  // mpeg_version 1, video_format 0 (NTSC), display_aspect_ratio 0 (4:3) or
  // 3 (16:9), permitted_df 3 (4:3) or 2 (letterbox only); picture_size 0.
  if (aspect == film::DisplayAspect::Standard4x3) return {0x43, 0x00};
  return {0x4E, 0x00};
}

std::array<uint8_t, 8> FinishedAudioAttributes(const film::AudioStreamInfo& audio) {
  std::array<uint8_t, 8> a{};
  const bool language = audio.language.size() == 2;
  const bool lpcm = audio.coding == film::AudioCoding::Lpcm;
  const int channels = ClampInt(audio.channels, 1, 8);
  // audio_format 0 (AC-3) or 4 (LPCM), multichannel_extension 0, lang_type,
  // application_mode 0
  a[0] = static_cast<uint8_t>((lpcm ? 0x80 : 0x00) | (language ? 0x04 : 0x00));
  // quantization 3 (DRC) for AC-3, 0 (16 bits) for LPCM; sample_frequency 0
  // (48 kHz) or 1 (96 kHz, LPCM only); channels - 1
  const uint8_t frequency = lpcm && audio.sampleRate == 96000 ? 0x10 : 0x00;
  a[1] = static_cast<uint8_t>((lpcm ? 0x00 : 0xC0) | frequency | (channels - 1));
  if (language) {
    a[2] = static_cast<uint8_t>(audio.language[0]);  // lang_code
    a[3] = static_cast<uint8_t>(audio.language[1]);
  }
  return a;
}

uint32_t FinishedTitleSectors(const FinishedTitleLayout& title) {
  uint32_t sectors = 0;
  for (uint32_t s : title.vobFileSectors) sectors += s;
  return sectors;
}

std::string FinishedTitleProblem(const FinishedTitleLayout& title) {
  const int n = static_cast<int>(title.cells.size());
  if (n == 0) return "no cells";
  if (n > kMaxChapters) return "more than 99 chapters";
  if (title.vobus.empty()) return "no VOBUs";
  if (title.streams.audio.size() > film::kMaxAudioStreams) return "more than 8 audio streams";
  const uint32_t sectors = FinishedTitleSectors(title);
  for (std::size_t i = 0; i < title.vobus.size(); ++i) {
    const FinishedVobu& v = title.vobus[i];
    if (v.lastSector < v.firstSector || v.lastSector >= sectors) return "a VOBU outside the VOB files";
    if (i > 0 && v.firstSector <= title.vobus[i - 1].lastSector) return "VOBUs out of sector order";
    if (v.cell < 0 || v.cell >= n) return "a VOBU of no cell";
  }
  for (int i = 0; i < n; ++i) {
    const FinishedCell& c = title.cells[i];
    if (c.firstSector > c.lastVobuStartSector || c.lastVobuStartSector > c.lastSector || c.lastSector >= sectors)
      return "a cell outside the VOB files";
    if (c.vobId < 1 || c.vobId > 0xFFFF || c.cellId < 1 || c.cellId > 255) return "a cell without a VOB or cell id";
    const int vobu = VobuIndexOfSector(title, c.firstSector);
    if (vobu >= static_cast<int>(title.vobus.size()) || title.vobus[vobu].firstSector != c.firstSector)
      return "a cell that does not start at a VOBU";
  }
  return {};
}

// --- The file --------------------------------------------------------------------

std::vector<uint8_t> BuildFinishedVtsInformation(const Project& project, const MenuLayout& menus,
                                                 const FinishedTitleLayout& title, int vtsIndex, int titleSetCount,
                                                 const FinishedDiscSettings& settings) {
  FinishedVtsInputs in;
  in.v = vtsIndex;
  in.d = vtsIndex + 1;
  in.firstPage = ClampInt(menus.domains[in.d].firstPage, 0, kMaxPages);
  in.pageCount = ClampInt(menus.domains[in.d].pageCount, 0, kMaxPages - in.firstPage);
  in.menuSectors = MenuSectorsOf(menus, in.d);
  in.titleSectors = FinishedTitleSectors(title);

  MenuChainRules rules;
  rules.laterPageEntry = 0x00;  // only a menu's entry chain carries the entry flag
  rules.studioRangePalette = true;
  rules.audioControl0 = settings.menuSilentAc3 ? 0x8000 : 0x0000;
  rules.lastVobuOfLayout = true;

  const FinishedTimeMap timeMap = FinishedTimeMapOf(title);
  std::vector<uint8_t> tables[VtsTableSectors::kTables];
  tables[VtsTableSectors::PttSrpt] = WritePttSrpt(static_cast<int>(title.cells.size()));
  tables[VtsTableSectors::Pgcit] = WriteFinishedPgcit(project, title, in, titleSetCount);
  tables[VtsTableSectors::TimeMaps] = WriteTimeMapTable(timeMap.unitSeconds, timeMap.entries);
  tables[VtsTableSectors::CellAddresses] = WriteFinishedCellAddresses(title);
  tables[VtsTableSectors::VobuMap] = WriteFinishedVobuMap(title);
  if (in.pageCount > 0) {
    tables[VtsTableSectors::MenuPgciUt] =
        WriteVtsMenuPgciUt(project, menus, vtsIndex, in.firstPage, in.pageCount, rules);
    tables[VtsTableSectors::MenuCellAddresses] = WriteMenuCellAddresses(menus, in.firstPage, in.pageCount);
    tables[VtsTableSectors::MenuVobuMap] = WriteVtsMenuVobuMap(menus, in.firstPage, in.pageCount);
  }

  VtsTableSectors plan;
  plan.size[VtsTableSectors::Mat] = 1;
  for (int t = 1; t < VtsTableSectors::kTables; ++t) plan.size[t] = SectorsFor(tables[t].size());
  tables[VtsTableSectors::Mat] = WriteFinishedVtsiMat(project, title, in, plan, settings);

  PlannedInformationFile file(plan);
  for (int t = 0; t < VtsTableSectors::kTables; ++t)
    if (!tables[t].empty()) file.Place(t, tables[t]);
  return file.Take();
}

}  // namespace brambling

// The information files of the finished disc: VTS_nn_0.IFO/BUP of every
// title set with its real title (one program and one cell per chapter,
// playback times, time map, the attributes of the streams it carries) and
// VIDEO_TS.IFO/BUP with the title table. The menu parts are those of the
// intermediate disc's writers, with the finished disc's rules: an entry id
// only on a menu's entry chain, the palette in studio range, the menu audio
// as the menu VOBs carry it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/big_endian.h"
#include "disc/vmg_information.h"
#include "film/title_streams.h"
#include "model/project.h"
#include "mux/finished_layout.h"
#include "mux/vob_layout.h"

namespace brambling {

struct FinishedDiscSettings {
  // vmg_category's region mask: bit r set = not for region r + 1; 0x00 plays
  // in every region.
  uint8_t regionMask = 0x00;
  // The menu VOBs carry a silent AC-3 stereo stream 0: the menu domains
  // declare it and their chains enable it. Otherwise they declare none.
  bool menuSilentAc3 = false;
};

// --- Times ---------------------------------------------------------------------

// A second of title time in the time map and in the playback times, as
// players count it (libdvdnav: tmu × 1000 ms).
inline constexpr int64_t kTicksPerSecond = 90000;
inline constexpr int kMaxFinishedTimeMapEntries = 2048;

// Hours, minutes and seconds of the clock, then the whole frames (3,003
// ticks) of the second begun, with the 30 fps flag 0xC0.
BcdTime PlaybackTimeOf(int64_t ticks);

struct FinishedTimeMap {
  int unitSeconds = 1;            // tmu
  std::vector<uint32_t> entries;  // map_ent
};
// Entry i: the first sector of the VOBU that holds title time (i + 1) × unit
// (title time 0 is the first picture); as many entries as whole units begin
// before the title's end, at most kMaxFinishedTimeMapEntries, so the unit is
// the smallest whole number of seconds that keeps within them. Bit 31
// (discontinuity) where the entry's VOBU lies in another VOB (vob_id) than the
// previous entry's VOBU (the title's first VOBU for entry 0): a VOB may
// start its time stamps anew.
FinishedTimeMap FinishedTimeMapOf(const FinishedTitleLayout& title);

// --- Attributes ----------------------------------------------------------------

// video_attr_t: MPEG-2, NTSC, 720 × 480; 4:3 (43 00), or 16:9 letterbox only
// (4E 00: the films carry no pan-scan vectors).
std::array<uint8_t, 2> FinishedVideoAttributes(film::DisplayAspect aspect);
// audio_attr_t: AC-3 (DRC) or 16-bit LPCM, 48 kHz (LPCM also 96 kHz), the channels, the
// language code with lang_type 1 when the stream has one, application mode
// 0 (none given).
std::array<uint8_t, 8> FinishedAudioAttributes(const film::AudioStreamInfo& audio);

// Sectors of the title's VOB files together.
uint32_t FinishedTitleSectors(const FinishedTitleLayout& title);

// Empty when the information files can describe the title: one to 99
// cells (chapters), each with its VOBUs; VOBUs in sector order within the VOB
// files; at most 8 audio streams; else what is wrong, for the message.
std::string FinishedTitleProblem(const FinishedTitleLayout& title);

// --- The files -------------------------------------------------------------------

// VTS_nn_0.IFO of title set index vtsIndex (0-based) of titleSetCount:
// its title from title, its menus from menus as the finished menu VOBs
// recorded them. Empty when a table outgrew its plan.
std::vector<uint8_t> BuildFinishedVtsInformation(const Project& project, const MenuLayout& menus,
                                                 const FinishedTitleLayout& title, int vtsIndex, int titleSetCount,
                                                 const FinishedDiscSettings& settings);

// VIDEO_TS.IFO: titles[v] with its VTS information size vtsSectors[v] and
// the attribute block (bytes 0x100..0x3FF) of its VTS_nn_0.IFO.
std::vector<uint8_t> BuildFinishedVmgInformation(const Project& project, const MenuLayout& menus,
                                                 const std::vector<FinishedTitleLayout>& titles,
                                                 const std::vector<uint32_t>& vtsSectors,
                                                 const std::vector<VtsAttributes>& attributes,
                                                 const FinishedDiscSettings& settings);

inline constexpr int kFinishedInformationWritten = 0;
inline constexpr int kFinishedVtsNotCreated = 1;  // a VTS_nn_0.IFO or .BUP: VtsInformationFailureText
inline constexpr int kFinishedVtsUnreadable = 2;  // a VTS_nn_0.IFO read back: VmgVtsInformationUnreadableText
inline constexpr int kFinishedVmgNotCreated = 3;  // VIDEO_TS.IFO or .BUP: VmgInformationFailureText
inline constexpr int kFinishedTitleUnusable = 4;  // FinishedTitleProblem: FinishedTitleUnusableText

// Writes VTS_01_0.IFO/BUP … VTS_nn_0.IFO/BUP (titles[v] is title set v + 1),
// then VIDEO_TS.IFO/BUP reading the attributes back from the VTS files, into
// the host folder hostFolder. On a failure failedName is the host path of
// the file concerned (the VTS_nn_0.IFO of an unusable title; problem, when
// given, then says what is wrong with it); the files written before it stay.
int WriteFinishedInformation(const Project& project, const MenuLayout& menus,
                             const std::vector<FinishedTitleLayout>& titles, const FinishedDiscSettings& settings,
                             const std::string& hostFolder, std::string& failedName, std::string* problem = nullptr);

}  // namespace brambling

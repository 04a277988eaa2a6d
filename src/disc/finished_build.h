// The finished disc: the user's films as the titles (the film helper
// encodes them, our multiplexer packs them), the menus timed for a player,
// the information files of a disc to burn, and an ISO image. The disc is
// written into a temporary folder beside the output folder and takes its
// place only when whole, so a cancel, a full disk or a broken film leave the
// old disc as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "disc/build_messages.h"
#include "model/film_list.h"
#include "model/project.h"
#include "picture/picture_input.h"
#include "platform/host_paths.h"

namespace brambling {

// A single-layer DVD±R.
inline constexpr uint64_t kSingleLayerSectors = 2295104;
inline constexpr uint64_t kDiscSectorBytes = 2048;
// The lowest average video rate a title may be given to fit the disc.
inline constexpr int64_t kLowestFittingVideoRate = 2000000;
// The highest average video rate asked of the film helper.
inline constexpr int64_t kHighestAverageVideoRate = 8000000;
inline constexpr const char* kGenisoimagePath = "/usr/bin/genisoimage";
// A title set without a film keeps the main feature's plain colour and
// length (black when the main feature shows pictures), at least a second.
struct PlainTitle {
  uint32_t rgb = 0;  // 0xRRGGBB
  double seconds = 1;
};
PlainTitle PlainTitleOf(const Project& project);

// "4.7G" (kSingleLayerSectors), or a whole number of bytes (at least one
// sector); nullopt for another text.
std::optional<uint64_t> DiscSizeSectors(const std::string& text);

// The volume name of the ISO image: the project file's name without its
// extension, upper case, every character other than A-Z and 0-9 as "_",
// at most 32 characters ("DVD" when nothing is left).
std::string DiscVolumeName(const std::string& projectHostPath);

// The title sets the finished disc has: up to the highest one with a menu
// page or a film (at least 1).
int FinishedTitleSetCount(const Project& project, const FilmList& films);

// The bit rate of each audio stream the helper makes of a film's audio:
// AC-3 at 48 kHz of at most 448 kbit/s and 5.1 passes through; otherwise
// 192 kbit/s for mono and stereo, 448 kbit/s for more channels. Films
// without audio still get one silent stereo stream.
struct FilmAudioSummary {
  std::string codec;
  int channels = 2;
  int sampleRate = 48000;
  int64_t bitRate = 0;
};
std::vector<int64_t> FinishedAudioRates(const std::vector<FilmAudioSummary>& audio);

struct FittingTitle {
  int64_t durationTicks = 0;
  std::vector<int64_t> audioRates;
};
// The average video rate (bits per second) that fills sizeSectors less the
// bytes already spent (menus, information files) with the titles, packet
// overhead counted; capped at kHighestAverageVideoRate.
int64_t FittingVideoRate(const std::vector<FittingTitle>& titles, uint64_t sizeSectors, uint64_t spentBytes);

// What an output folder holds.
struct OutputFolderState {
  bool exists = false;
  bool holdsDisc = false;               // only the files of a disc (VIDEO_TS.*, VTS_nn_m.*)
  std::vector<std::string> otherNames;  // anything else, sorted
};
OutputFolderState InspectOutputFolder(const std::string& hostFolder);

struct FinishedProgress {
  std::string stage;  // "menus", "encoding", "multiplexing", "information files", "ISO image", "done"
  int titleSet = 0;   // the title set being worked on (0: none)
  int titleSets = 0;
  double fraction = 0;  // of the whole run, 0..1
  double elapsedSeconds = 0;
  double remainingSeconds = -1;  // -1: not known yet
};

struct FinishedBuildRequest {
  std::string projectHostPath;   // for the volume name
  std::string outputHostFolder;  // the disc's folder; "" with an ISO only
  std::string isoHostPath;       // "" for no image
  uint64_t sizeSectors = kSingleLayerSectors;
  bool replaceDisc = false;  // --yes
  bool keepTypedCodes = false;
  int jobs = 0;                // the film encoder's workers; 0: the processors the helper may use
  std::string jpegModulePath;  // "" for the one beside the program
  std::string pictureFolder;
  PictureLoader::PictureFound pictureFound;
  std::string genisoimage = kGenisoimagePath;
  // Encode every film, even one that already is DVD MPEG-2 (whose pictures
  // are otherwise copied as they stand).
  bool reencode = false;
  std::function<void(const FinishedProgress&)> progress;
  // A line for the log: what the build decided for a title (copied,
  // encoded after all, and why).
  std::function<void(const std::string&)> note;
  std::function<bool()> cancelled;
};

enum class FinishedBuildEnd { Done, Failed, DiscThere, Cancelled };

struct FinishedBuildResult {
  FinishedBuildEnd end = FinishedBuildEnd::Done;
  std::string message;  // the program's message (Japanese)
  std::string reason;   // "HOSTPATH: reason", or what is wrong
};

// The messages (kFinishedDoneMessage ... kIsoMessage) are in disc/build_messages.h.

// The whole finished build. project is changed as a build changes it
// (compiled commands, the work folders).
FinishedBuildResult BuildFinishedDisc(Project& project, const FilmList& films, const HostContext& host,
                                      const FinishedBuildRequest& request);

}  // namespace brambling

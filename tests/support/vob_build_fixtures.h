// Fixtures of the VOB builder tests and benchmark: a program directory and
// an output folder in a temporary folder, a project with the start-up
// defaults and pages appended in page-store order, BMP pictures made on the
// spot, a BuildHost that records and can ask to stop, and a walk over the
// 2048-byte packs of a VOB file.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/build_host.h"
#include "base/trace_sink.h"
#include "model/project.h"
#include "mux/vob_builders.h"
#include "platform/host_paths.h"
#include "platform/jpeg_module.h"
#include "support/temp_folder.h"

namespace brambling::test {

class VobBuildSetup {
 public:
  VobBuildSetup();

  TempFolder folder;  // program directory; the VOB files go to folder/out
  HostContext host;
  std::unique_ptr<TraceSink> trace;  // null: nothing is logged
  VobBuildRecord record;
  std::unique_ptr<JpegModule> conversionLibrary;
  std::unique_ptr<Project> project;

  // Host path of a file in the output folder.
  std::string Output(const std::string& name) const { return folder.File("out/" + name); }

  // Appends a page with the values a new page gets (a label, one menu
  // button, two link buttons); returns its index.
  int AddPage(int domain, int vtsIndex, int kind = KindRoot);
  // A 24-bit BMP of colour(x, y) (0xRRGGBB) at folder/name; returns its DOS path.
  std::string WritePicture(const std::string& name, int width, int height,
                           const std::function<uint32_t(int x, int y)>& colour);
  std::string WriteSolidPicture(const std::string& name, uint32_t rgb);
  // Appends a title-menu page whose background is a detailed 360 x 240
  // picture (background.bmp: no two neighbours alike); returns its index.
  int AddDetailedPicturePage();
  // TMP_FILE.lst in the program directory with these lines (each ended by
  // a line feed); returns its host path.
  std::string WriteList(const std::vector<std::string>& lines) const;
};

// Pumps and progress calls; asks to stop once `abortAfterPumps` pumps have
// been seen (never when negative).
class RecordingBuildHost : public BuildHost {
 public:
  explicit RecordingBuildHost(int abortAfterPumps = -1) : abortAfter_(abortAfterPumps) {}
  void PumpWaitingMessages() override { ++pumps; }
  bool AbortRequested() const override { return abortAfter_ >= 0 && pumps >= abortAfter_; }
  void DrawProgress(double fraction, ProgressColour) override { fractions.push_back(fraction); }
  void SetStage(const char*) override {}

  int pumps = 0;
  std::vector<double> fractions;

 private:
  int abortAfter_;
};

// One 2048-byte pack of a VOB file: the stream ids of its PES packets in
// order (private stream 1 packets as 0xBD00 | substream).
struct PackContents {
  std::vector<int> streams;
  bool IsNavPack() const { return !streams.empty() && streams[0] == 0xBB; }
  bool Has(int stream) const;
};
// Every pack of the file; `problem` names the first pack that does not
// start with a pack header or whose packets do not end exactly at 2048.
std::vector<PackContents> ReadPacks(const std::string& hostPath, std::string* problem);

}  // namespace brambling::test

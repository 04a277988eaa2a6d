/*
 * Generates the streams with the ffmpeg command line and then describes them from the same fixed
 * figures, without probing the files, so a changed command needs a matching change in the
 * description.
 */
#include "support/dvd_ready_streams.h"

#include "support/outside_program.h"

namespace brambling::test {

bool WriteDvdReadyStreams(const std::string& folder, bool wide, const std::vector<std::string>& languages,
                          film::TitleStreams& streams) {
  // From two languages on there is a second audio stream, which also keeps languages[1] below in
  // range.
  const bool surround = languages.size() > 1;
  const std::string video =
      "ffmpeg -v error -y -f lavfi -i testsrc2=size=720x480:rate=30000/1001 -t 3 -c:v mpeg2video "
      "-g 15 -flags +cgop -sc_threshold 1000000000 -b:v 6M -maxrate 9M -bufsize 1835008 " +
      std::string(wide ? "-aspect 16:9 " : "") + "-f mpeg2video " + ShellQuote(folder + "/v.m2v");
  const std::string stereo =
      "ffmpeg -v error -y -f lavfi -i sine=frequency=440:sample_rate=48000 -t 3 -ac 2 -c:a ac3 -b:a 192k -f ac3 " +
      ShellQuote(folder + "/a0.ac3");
  const std::string fiveOne =
      "ffmpeg -v error -y -f lavfi -i sine=frequency=220:sample_rate=48000 -t 3 -ac 6 -c:a ac3 -b:a 448k -f ac3 " +
      ShellQuote(folder + "/a1.ac3");
  if (RunCommand(video).exitCode != 0 || RunCommand(stereo).exitCode != 0) return false;
  if (surround && RunCommand(fiveOne).exitCode != 0) return false;

  streams = {};
  streams.video.file = folder + "/v.m2v";
  if (wide) streams.video.aspect = film::DisplayAspect::Wide16x9;
  // Pictures starting before 3 s at 30000/1001 are numbers 0 to 89, hence 90, with two fields
  // each.
  streams.video.frameCount = 90;
  streams.video.fieldCount = 180;
  film::AudioStreamInfo a0;
  a0.file = folder + "/a0.ac3";
  if (!languages.empty()) a0.language = languages[0];
  streams.audio = {a0};
  if (surround) {
    film::AudioStreamInfo a1;
    a1.file = folder + "/a1.ac3";
    a1.channels = 6;
    a1.lfe = true;
    a1.bitRate = 448000;
    a1.language = languages[1];
    streams.audio.push_back(a1);
  }
  // One picture lasts 90000 * 1001 / 30000 = 3003 ticks, 270270 in all.
  streams.durationTicks = 90 * 3003;
  return true;
}

}  // namespace brambling::test

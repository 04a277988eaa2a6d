/*
 * Covers the files that carry settings between runs: the preferences file, the font list, the
 * debug marker and the temporary files. The preferences file is a 21-byte header followed by bytes
 * 4 to 2047 of the Project, copied raw, so most checks compare whole Project images as strings to
 * catch a stray write anywhere. Start-up has a fixed order, in which defaults come first, the
 * files overlay them and the main window's resets come last. Each test works in its own temporary
 * folder.
 */
#include "model/preferences.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "model/font_list.h"
#include "model/project.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling {
namespace {

using test::ReadText;
using test::TempFolder;
using test::WriteFile;
namespace fs = std::filesystem;

// Copies the object's raw bytes, zeros included, so two projects can be compared or patched by
// offset.
std::string BodyOf(const Project& p) { return std::string(reinterpret_cast<const char*>(&p), kProjectSize); }

// Starts from zeroed memory, so bytes that the defaults do not set are equal in every project made
// here and whole images can be compared.
std::unique_ptr<Project> DefaultProject() {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\BRAMBLING\\");
  return p;
}

TEST(Preferences, SharedPartRoundTripsByteForByte) {
  TempFolder temp;
  const std::string path = PreferencesFilePath(temp.slash());
  EXPECT_EQ(path, temp / "brambling.DAT");

  auto written = DefaultProject();
  uint8_t* bytes = reinterpret_cast<uint8_t*>(written.get());
  // Neighbouring bytes differ (offset 4 holds 31, offset 5 holds 38), so a copy shifted by one
  // byte would be noticed. The loop covers just the 2,044 shared bytes.
  for (std::size_t i = 4; i < 2048; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  ASSERT_TRUE(WritePreferences(*written, path));

  const std::string file = ReadText(path);
  // 13 bytes of magic, 8 zero bytes and 2,044 shared bytes make 2,065; file offset 21 therefore
  // holds project offset 4.
  ASSERT_EQ(file.size(), 2065u);
  EXPECT_EQ(file.substr(0, 13), "B_LING0141HST");
  EXPECT_EQ(file.substr(13, 8), std::string(8, '\0'));
  EXPECT_EQ(file.substr(21), BodyOf(*written).substr(4, 2044));

  auto read = DefaultProject();
  // This value and the next sit just outside the shared part on either side, so reading too much
  // would overwrite one of them.
  read->bodyStartMark = 0x11111111;
  read->reserved2048[0] = 'k';
  std::string expected = BodyOf(*read);
  expected.replace(4, 2044, BodyOf(*written).substr(4, 2044));
  ReadPreferences(*read, path);
  EXPECT_TRUE(BodyOf(*read) == expected);  // offsets 0..3 and 2,048 on untouched
  // A good file stays in place after reading, unlike the bad ones tested below.
  EXPECT_TRUE(fs::exists(path));
}

TEST(Preferences, MissingFileKeepsTheDefaultsAndExitWritesIt) {
  TempFolder temp;
  const std::string path = PreferencesFilePath(temp.slash());
  auto p = DefaultProject();
  const std::string before = BodyOf(*p);
  ReadPreferences(*p, path);
  EXPECT_TRUE(BodyOf(*p) == before);
  ASSERT_TRUE(WritePreferences(*p, path));
  EXPECT_EQ(fs::file_size(path), kPreferencesFileSize);
}

// Without a valid header nothing is taken, even if a complete shared part follows; the 20-byte
// file is one byte short of a header. After a valid header, whatever bytes are present are kept:
// with 100 of them, offsets 4 to 103 become 'P' and the rest stay at their defaults. The file is
// deleted either way.
TEST(Preferences, BadFilesAreDeletedKeepingWhatWasRead) {
  const std::string body = BodyOf(*DefaultProject());
  std::string changed = body;
  for (std::size_t i = 4; i < 2048; ++i) changed[i] = 'P';
  struct Case {
    const char* why;
    std::string bytes;
    std::size_t bytesTaken;  // of the shared part
  } cases[] = {
      {"empty", "", 0},
      {"20 bytes with the right magic", "B_LING0141HST" + std::string(7, '\0'), 0},
      {"another version", "B_LING0140HST" + std::string(8, '\0') + changed.substr(4, 2044), 0},
      {"a lower-case magic", "b_ling0141HST" + std::string(8, '\0') + changed.substr(4, 2044), 0},
      {"short shared part", "B_LING0141HST" + std::string(8, '\0') + changed.substr(4, 100), 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempFolder temp;
    const std::string path = PreferencesFilePath(temp.slash());
    WriteFile(path, c.bytes);
    auto p = DefaultProject();
    ReadPreferences(*p, path);
    EXPECT_FALSE(fs::exists(path));
    std::string expected = body;
    // Replaces bytesTaken bytes from offset 4 with as many 'P's; for 0 it changes nothing.
    expected.replace(4, c.bytesTaken, c.bytesTaken, 'P');
    EXPECT_TRUE(BodyOf(*p) == expected);
  }
}

TEST(Preferences, ARestartKeepsAspectsSettingsAndPathsButNotTheFiveResetWords) {
  TempFolder temp;
  const std::string path = PreferencesFilePath(temp.slash());
  auto previous = DefaultProject();
  previous->menuAspect[5] = Aspect16x9;
  // This and the next two fields are saved as 1, 0 and 1 but must come back as 0, 2 and 2.
  previous->sourceListMode = 1;
  previous->pictureQuality = 0;
  previous->qualityTendency = 1;
  previous->mainFeatureLength = 50;
  previous->brightness = -9;
  SetFieldText(previous->inputFolder, "D:\\PICS\\");
  SetFieldText(previous->lastLabelTextFile, "C:\\names.txt");
  ASSERT_TRUE(WritePreferences(*previous, path));

  // Start-up order: defaults, font list, preferences, then the main window.
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\BRAMBLING\\");
  LoadFontList(*p, temp.slash());
  ReadPreferences(*p, path);
  // Has to follow ReadPreferences; run earlier, its values would be overwritten by the saved ones.
  ApplyMainWindowResets(*p);
  EXPECT_EQ(p->menuAspect[5], Aspect16x9);
  EXPECT_EQ(p->menuAspect[4], Aspect4x3);
  EXPECT_EQ(p->mainFeatureLength, 50);
  EXPECT_EQ(p->brightness, -9);
  EXPECT_STREQ(p->inputFolder, "D:\\PICS\\");
  EXPECT_STREQ(p->lastLabelTextFile, "C:\\names.txt");
  EXPECT_EQ(p->sourceListMode, 0);
  EXPECT_EQ(p->pictureQuality, 2);
  EXPECT_EQ(p->qualityTendency, 2);
  // The folder has no bl_font.txt, so only the four built-in names count.
  EXPECT_EQ(p->fontCount, 4);  // fonts are not part of the preferences
}

TEST(Preferences, FailedWriteLeavesNoFile) {
  TempFolder temp;
  auto p = DefaultProject();
  // The parent folder is missing, and a failed write must not create it.
  EXPECT_FALSE(WritePreferences(*p, temp / "missing/brambling.DAT"));
  EXPECT_FALSE(fs::exists(temp / "missing"));
}

// The table has 16 entries, 4 of them built in, so at most 12 lines are used. A line break ends a
// name rather than starting another, so a final break adds no empty entry, while empty lines in
// between do take one.
TEST(FontList, LinesBecomeFontNamesAfterTheBuiltInFour) {
  const std::string longName(200, 'F');
  // "ab" then two-byte characters: 126 bytes fit, the next one would not.
  std::string twoByte = "ab";
  // Gives 142 bytes. 62 characters after "ab" reach 126; a 63rd would end at 128, past the limit
  // of 127, so the cut falls one byte short of the limit instead of splitting a character.
  for (int i = 0; i < 70; ++i) twoByte += "\x96\xbe";
  struct Case {
    const char* why;
    std::string text;
    int fontCount;
    std::vector<std::string> names;  // entries 4.. checked
  } cases[] = {
      {"two lines", "Arial\nIPAGothic\n", 6, {"Arial", "IPAGothic"}},
      {"CR LF and no break at the end keep the last character", "Arial\r\nIPAGothic", 6, {"Arial", "IPAGothic"}},
      {"empty lines count", "\n\nC\n", 7, {"", "", "C"}},
      {"empty file", "", 4, {}},
      {"15 lines: the first 12",
       "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12\n13\n14\n15\n",
       16,
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
      {"long name cut at 127 bytes", longName + "\nNext\n", 6, {std::string(127, 'F'), "Next"}},
      {"cut on a character boundary", twoByte + "\n", 5, {twoByte.substr(0, 126)}},
      {"UTF-8 with BOM", "\xEF\xBB\xBFIPA明朝\n", 5, {"IPA\x96\xbe\x92\xa9"}},
      {"CP932", "IPA\x96\xbe\x92\xa9\r\n", 5, {"IPA\x96\xbe\x92\xa9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempFolder temp;
    WriteFile(temp / "bl_font.txt", c.text);
    auto p = DefaultProject();
    std::memset(p->fontNames[5], 'z', kFontNameSize);  // a cut name must not run into the next entry
    LoadFontList(*p, temp.slash());
    EXPECT_EQ(p->fontCount, c.fontCount);
    for (std::size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(FieldText(p->fontNames[4 + i], kFontNameSize), c.names[i]) << i;
      // Shows that the terminator lies inside the entry, also for names that were cut.
      EXPECT_LT(std::strlen(p->fontNames[4 + i]), std::size_t{kFontNameSize});
    }
    EXPECT_EQ(FieldText(p->fontNames[0], kFontNameSize), BuiltInFontName(0));
  }
}

TEST(FontList, MissingFileKeepsTheBuiltInNames) {
  TempFolder temp;
  auto p = DefaultProject();
  const std::string before = BodyOf(*p);
  LoadFontList(*p, temp.slash());
  // The whole image is compared, so a missing file may not disturb even unused font entries.
  EXPECT_TRUE(BodyOf(*p) == before);
  EXPECT_EQ(p->fontCount, 4);
}

TEST(SideFiles, DebugMarkerAndTemporaryFiles) {
  TempFolder temp;
  EXPECT_EQ(DetectDebugLog(temp.slash()), 0);
  // The marker is empty: its presence alone switches the result to 1.
  WriteFile(temp / "B_LING.OBJ", "");
  EXPECT_EQ(DetectDebugLog(temp.slash()), 1);

  WriteFile(temp / "TMP_FILE.lst", "x");
  WriteFile(temp / "TMP_0001.bmp", "x");
  WriteFile(temp / "TMP_KEEP.lst", "x");
  // Removal does not take everything that starts with TMP_, so TMP_KEEP.lst must survive, and so
  // must the debug marker.
  RemoveTemporaryFiles(temp.slash());  // TMP_DIR.lst is missing: no matter
  EXPECT_FALSE(fs::exists(temp / "TMP_FILE.lst"));
  EXPECT_FALSE(fs::exists(temp / "TMP_0001.bmp"));
  EXPECT_TRUE(fs::exists(temp / "TMP_KEEP.lst"));
  EXPECT_TRUE(fs::exists(temp / "B_LING.OBJ"));
}

}  // namespace
}  // namespace brambling

// The encode options as the options dialog shows and stores them: fields
// out of range shown repaired, the project untouched until stored, and the
// store rules of the radio groups and the side border.
#include "edit/encode_options_values.h"

#include <gtest/gtest.h>

#include <cstring>

namespace brambling {
namespace {

// Zeroing first gives the fields that the startup defaults leave alone a known value, so each test
// starts from the same project.
std::unique_ptr<Project> StartupProject() {
  std::unique_ptr<Project> project = NewZeroedProject();
  ApplyStartupDefaults(*project, "C:\\BRAMBLING\\");
  return project;
}

TEST(EncodeOptionsValues, FieldsOutOfRangeOpenRepairedAndTheProjectKeepsThem) {
  struct Case {
    const char* why;
    void (*damage)(Project&);
    // Members not named here keep their default initializers, so {} expects the damaged field to
    // show its default and the others to show what a startup project shows. The defaults of
    // EncodeOptionsValues and the startup defaults therefore have to agree, or every row fails.
    EncodeOptionsValues shown;
  } cases[] = {
      {"quality 3", [](Project& p) { p.pictureQuality = 3; }, {}},
      {"quality 0 kept", [](Project& p) { p.pictureQuality = 0; }, {.pictureQuality = 0}},
      {"tendency -1", [](Project& p) { p.qualityTendency = -1; }, {}},
      {"border 77", [](Project& p) { p.overscanMargin = 77; }, {}},
      {"border 50 kept", [](Project& p) { p.overscanMargin = 50; }, {.borderEntry = 50}},
      {"bit limit 2", [](Project& p) { p.strictBitLimit = 2; }, {}},
      {"bit limit 1 kept", [](Project& p) { p.strictBitLimit = 1; }, {.allowOverrun = false}},
      {"brightness 33", [](Project& p) { p.brightness = 33; }, {}},
      {"contrast -32 kept", [](Project& p) { p.contrast = -32; }, {.contrastEntry = 0}},
      {"saturation -33", [](Project& p) { p.saturation = -33; }, {}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Project> project = StartupProject();
    c.damage(*project);
    // Copied after the damage, so the byte comparison below catches a repair written back into any
    // field of the project.
    std::unique_ptr<Project> before = std::make_unique<Project>(*project);
    EXPECT_EQ(EncodeOptionsValuesOf(*project), c.shown) << c.why;
    EXPECT_EQ(std::memcmp(project.get(), before.get(), sizeof(Project)), 0) << c.why;
  }
}

TEST(EncodeOptionsValues, StoreTakesTheCheckedRadiosAndDerivesTheSideBorder) {
  std::unique_ptr<Project> project = StartupProject();
  EncodeOptionsValues values;
  values.pictureQuality = -1;  // none of 116 .. 118 checked: low
  values.qualityTendency = 1;
  values.borderEntry = 5;
  values.allowOverrun = false;
  // Correction entries are list positions, stored as entry - 32: 0 gives -32, 64 gives 32 and 33
  // gives 1.
  values.brightnessEntry = 0;
  values.contrastEntry = 64;
  values.saturationEntry = 33;
  StoreEncodeOptions(values, *project);
  EXPECT_EQ(project->pictureQuality, 0);
  EXPECT_EQ(project->qualityTendency, 1);
  EXPECT_EQ(project->overscanMargin, 5);
  // The dialog values hold no side border; storing the border of 5 also sets this one, to 7.
  EXPECT_EQ(project->overscanMarginX, 7);
  // The flag is stored inverted: allowOverrun false becomes a strict limit of 1.
  EXPECT_EQ(project->strictBitLimit, 1);
  EXPECT_EQ(project->brightness, -32);
  EXPECT_EQ(project->contrast, 32);
  EXPECT_EQ(project->saturation, 1);

  // Entries 0 to 50 make 51 texts, so a border's position equals its value.
  EXPECT_EQ(BorderEntryTexts().size(), 51u);
  EXPECT_EQ(BorderEntryTexts()[50], " 50");
  EXPECT_EQ(CorrectionEntryTexts().front(), " -32");
  // Position 32 is the zero correction, which carries a plus sign like the positive ones.
  EXPECT_EQ(CorrectionEntryTexts()[32], " +0");
  EXPECT_EQ(CorrectionEntryTexts().back(), " +32");
}

}  // namespace
}  // namespace brambling

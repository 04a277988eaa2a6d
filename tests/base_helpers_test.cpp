// The shared text, path, number and time helpers every other part leans on.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "base/big_endian.h"
#include "base/dos_path.h"
#include "base/sjis.h"
#include "base/text_fields.h"

namespace brambling {
namespace {

// "表" is 0x95 0x5C: its second byte reads as a backslash byte by byte.
const std::string kHyo = "\x95\x5c";
// "ソ" is 0x83 0x5C; "ヂ" is 0x83 0x61, its trail byte an ASCII "a".
const std::string kSo = "\x83\x5c";
const std::string kDi = "\x83\x61";

TEST(DecimalField, LeadingBlanksSignAndDigitsUpToTheFirstOtherCharacter) {
  struct Case {
    std::string text;
    int value;
  } cases[] = {
      {"", 0},
      {"0", 0},
      {"123", 123},
      {"   42", 42},
      {"\t7", 7},
      {"+15", 15},
      {"-32", -32},
      {"12ab34", 12},
      {"abc", 0},
      {"-", 0},
      {" - 5", 0},  // a blank after the sign ends the number
      {"2147483647", INT_MAX},
      {"99999999999999999999", INT_MAX},  // saturates rather than overflowing
      {"-2147483648", INT_MIN},
      {"-99999999999999999999", INT_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadDecimalField(c.text), c.value) << '"' << c.text << '"';
  EXPECT_EQ(ClampInt(-1, 0, 255), 0);
  EXPECT_EQ(ClampInt(300, 0, 255), 255);
  EXPECT_EQ(ClampInt(128, 0, 255), 128);
}

TEST(SjisText, TwoByteCharactersAreOneUnitForEveryScan) {
  struct Backslash {
    std::string text;
    std::size_t last;  // npos: none
    bool ends;
  } backslashes[] = {
      {"", std::string::npos, false},  {"C:\\", 2, true},
      {"C:\\a\\b", 4, false},          {"C:\\" + kHyo, 2, false},  // the trail byte is no backslash
      {"C:\\" + kHyo + "\\", 5, true}, {"C:\\" + kSo + kSo, 2, false},
      {"a\\\x95", 1, false},  // a lead byte at the very end stands alone
  };
  for (const Backslash& b : backslashes) {
    EXPECT_EQ(SjisFindLastBackslash(b.text), b.last) << b.text;
    EXPECT_EQ(SjisEndsWithBackslash(b.text), b.ends) << b.text;
  }

  struct Split {
    std::string text;
    std::vector<std::string> lines;
  } splits[] = {
      {"", {""}},       {"one", {"one"}}, {"one//two", {"one", "two"}}, {"a///b", {"a", "/b"}},
      {"//", {"", ""}}, {"x/y", {"x/y"}},
  };
  for (const Split& s : splits) {
    std::vector<std::string_view> got = SplitAtDoubleSlash(s.text);
    std::vector<std::string> lines(got.begin(), got.end());
    EXPECT_EQ(lines, s.lines) << s.text;
  }

  EXPECT_EQ(SjisToUpper("abc.bmp"), "ABC.BMP");
  EXPECT_EQ(SjisToUpper(kDi + "a"), kDi + "A");  // the trail byte is no letter
  EXPECT_TRUE(SjisEqualsIgnoreCase("Tmp_0001.BMP", "TMP_0001.bmp"));
  EXPECT_FALSE(SjisEqualsIgnoreCase(kDi, "\x83\x41"));  // ヂ and ア differ only in a trail byte
  EXPECT_FALSE(SjisEqualsIgnoreCase("ab", "abc"));
}

TEST(SjisText, FixedFieldsStopAtTheirEndAndCutOnACharacterBoundary) {
  char field[8];
  std::memset(field, 'x', sizeof field);
  EXPECT_EQ(FieldText(field), "xxxxxxxx");  // no terminator: the field's end
  SetFieldText(field, "ab");
  EXPECT_EQ(FieldText(field), "ab");
  EXPECT_EQ(field[3], 'x');  // the rest of the field is left as it was
  SetFieldText(field, "abcdefghij");
  EXPECT_EQ(FieldText(field), "abcdefg");
  SetFieldText(field, "abcdef" + kHyo);  // 6 + 2 bytes do not fit in 7
  EXPECT_EQ(FieldText(field), "abcdef");
  SetFieldText(field, "abcde" + kHyo);
  EXPECT_EQ(FieldText(field), "abcde" + kHyo);
  EXPECT_EQ(SjisCutLength(kHyo + kHyo, 3), 2u);
}

TEST(DosPath, FullPathsTrailingBackslashAndParts) {
  struct Full {
    std::string path;
    bool full;
  } fulls[] = {{"C:\\", true}, {"z:\\a", true}, {"C:", false}, {"C:a", false}, {"1:\\", false}, {"\\\\srv\\x", false}};
  for (const Full& f : fulls) EXPECT_EQ(IsFullDosPath(f.path), f.full) << f.path;

  struct Trailing {
    std::string in, out;
  } trailing[] = {
      {"", "\\"},
      {"C:\\", "C:\\"},
      {"C:\\VIDEO_TS", "C:\\VIDEO_TS\\"},
      {"C:\\VIDEO_TS\\", "C:\\VIDEO_TS\\"},
      {"C:\\" + kHyo, "C:\\" + kHyo + "\\"},  // ends in a trail byte 0x5C: still appended
  };
  for (const Trailing& t : trailing) EXPECT_EQ(EnsureTrailingBackslash(t.in), t.out) << t.in;

  EXPECT_EQ(DosFolderOf("D:\\Tools\\App\\x.exe"), "D:\\Tools\\App\\");
  EXPECT_EQ(DosNameOf("D:\\Tools\\App\\x.exe"), "x.exe");
  EXPECT_EQ(DosFolderOf("C:\\" + kHyo + ".prj"), "C:\\");
  EXPECT_EQ(DosNameOf("C:\\" + kHyo + ".prj"), kHyo + ".prj");
  EXPECT_EQ(DosFolderOf("name.prj"), "");
  EXPECT_EQ(DosNameOf("name.prj"), "name.prj");
}

TEST(BigEndian, FieldsAndPlaybackTime) {
  uint8_t b[4];
  PutBe16(b, 0x1234);
  EXPECT_EQ(b[0], 0x12);
  EXPECT_EQ(b[1], 0x34);
  EXPECT_EQ(GetBe16(b), 0x1234u);
  PutBe32(b, 0xA1B2C3D4u);
  EXPECT_EQ(b[0], 0xA1);
  EXPECT_EQ(b[3], 0xD4);
  EXPECT_EQ(GetBe32(b), 0xA1B2C3D4u);

  // 1 h 23 min 45 s and 29 frames.
  const BcdTime t = MakeBcdTime(1, 23, 45, 29);
  EXPECT_EQ(t.bytes[0], 0x01);
  EXPECT_EQ(t.bytes[1], 0x23);
  EXPECT_EQ(t.bytes[2], 0x45);
  EXPECT_EQ(t.bytes[3], 0xC0 + 0x29);
  // 75 frames at 30 per second: 2 s and 15 frames.
  const BcdTime u = BcdTimeFromFrames(75);
  EXPECT_EQ(u.bytes[2], 0x02);
  EXPECT_EQ(u.bytes[3], 0xC0 + 0x15);
}

}  // namespace
}  // namespace brambling

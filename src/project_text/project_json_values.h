// The pieces of the project's text form that export and import share: the
// names of codes, how a word of the layout is written, and the tables of the
// words of a page, a label and the two button styles. See
// docs/project-json.md for the schema.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "model/project.h"
#include "nav/button_command.h"
#include "project_text/project_json.h"

namespace brambling::project_json {

using Json = nlohmann::ordered_json;

// A mistake in the text: where (a JSON path such as
// "menus[2].pages[0].buttons[5].command.category") and what.
struct ImportError {
  std::string path;
  std::string what;
};
[[noreturn]] void Fail(const std::string& path, const std::string& what);
std::string Key(const std::string& path, std::string_view key);  // "a.b" (or "b" at the top)
std::string Index(const std::string& path, std::size_t i);       // "a[i]"

// How one 32-bit word of the layout is written. Every kind writes the word's
// meaningful bits; bits it does not write (the top byte of a colour, bits of
// a style word above the four flags) come back through extraBytes.
enum class WordKind {
  Number,        // any 32-bit integer
  Range,         // an integer lo..hi
  Bool,          // 0 / 1 as false / true
  Colour,        // bits 0-23 as "#RRGGBB"
  Bit,           // one flag bit as true / false
  Highlight,     // bit 24 of a selected colour: "box" (0) or "text" (1)
  Style,         // StyleFlags bits 0-3 as ["bold", "italic", "underline", "shadow"]
  Decoration,    // {"kind", "width", "frameKind"}
  ForcedSelect,  // "none", 1..36, "firstMenuButton", "firstLinkButton", "lastLinkButton"
  Seconds,       // bits 0-7 of a page's firstPlay word + 1: the display time 1..60
};

struct WordField {
  const char* key;
  WordKind kind;
  std::size_t offset;  // in the record (or of the column, for labels)
  int32_t lo = 0;
  int32_t hi = 0;
  int bit = 0;  // WordKind::Bit
};

// The value written for word v: for values the kind has no name for, the
// nearest one the kind has (extraBytes carries the rest).
Json WordToJson(const WordField& field, int32_t v);
// Sets the bits the kind writes; the other bits of word stay.
void WordFromJson(const WordField& field, const Json& value, const std::string& path, int32_t& word);

// Page words (offsets in MenuPage), label columns (offset of the column; label i
// is the element i), the menu-button and link-button style words.
extern const WordField kPageWords[5];
extern const WordField kLabelWords[13];
extern const WordField kMenuStyleWords[22];
extern const WordField kLinkStyleWords[18];

inline int32_t& WordAt(void* record, std::size_t offset) {
  return *reinterpret_cast<int32_t*>(static_cast<char*>(record) + offset);
}
inline int32_t WordAt(const void* record, std::size_t offset) {
  return *reinterpret_cast<const int32_t*>(static_cast<const char*>(record) + offset);
}

// Named codes: the name of value, or null; the value of name, or -1.
struct CodeNames {
  const char* const* names;
  int count;
  const char* Name(int value) const { return value >= 0 && value < count ? names[value] : nullptr; }
  int Value(std::string_view name) const;
  std::string List() const;  // "a, b or c", for messages
};
extern const CodeNames kMenuNames;        // "title", "root", ... "angle": FirstPlayMenu order
extern const CodeNames kQualityNames;     // "low", "medium", "high"
extern const CodeNames kTendencyNames;    // "soft", "middle", "sharp"
extern const CodeNames kSourceListNames;  // "folder", "subFolders"
extern const CodeNames kCategoryNames;    // "PlayTitle" ... "HexCommand"
extern const CodeNames kPageStepNames;    // "previous", "next", "page", "pgc"

// "4:3" for 2, "16:9" for 3.
const char* AspectName(int32_t code);
int32_t AspectFromJson(const Json& value, const std::string& path);

// A command parameter written as a number: the byte plus bias, lo..hi. An
// absent one is byte 0.
struct CommandParameter {
  const char* key;
  int which;  // 1 or 2
  int bias;
  int lo;
  int hi;
  bool omitWhenZero;  // byte 0 is written by leaving the key out
};
// The numbered parameters of a category (PageOrPgc's page and pgc and
// HexCommand's code are handled by name).
struct CommandShape {
  CommandParameter parameters[2];
  int count;
};
const CommandShape& CommandShapeOf(int category);

// Type checks that name what they found.
const char* TypeName(const Json& value);
int64_t IntegerFrom(const Json& value, const std::string& path, int64_t lo, int64_t hi);
bool BoolFrom(const Json& value, const std::string& path);
const std::string& StringFrom(const Json& value, const std::string& path);
// One of names (by CodeNames), else an error that lists them.
int CodeFrom(const CodeNames& names, const Json& value, const std::string& path);

const Json& ArrayFrom(const Json& value, const std::string& path);

// Reads one object: every key asked for is known; Finish() refuses the
// first key nobody asked for.
class ObjectReader {
 public:
  ObjectReader(const Json& value, std::string path);
  // The value of key, or null when the key is absent.
  const Json* Get(std::string_view key);
  std::string PathOf(std::string_view key) const { return Key(path_, key); }
  const std::string& path() const { return path_; }
  void Finish() const;

 private:
  const Json& object_;
  std::string path_;
  std::vector<std::string> known_;
};

// The settings words written as plain values (offsets in Project).
extern const WordField kSettingWords[12];

// Builds what root describes into out, which the caller has zeroed: the
// new-project defaults, then every field the text gives, then (with
// withExtraBytes) the extra bytes. Throws ImportError.
void BuildProject(const Json& root, const ProjectJsonPlace& place, const ProjectImportDefaults& defaults,
                  bool withExtraBytes, Project& out, int& fileVersion, FilmList* films = nullptr);

// The accepted magic versions, as the text writes them ("0141").
std::string FileVersionName(int version);

}  // namespace brambling::project_json

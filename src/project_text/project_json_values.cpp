#include "project_text/project_json_values.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace brambling::project_json {

void Fail(const std::string& path, const std::string& what) { throw ImportError{path, what}; }

std::string Key(const std::string& path, std::string_view key) {
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string Index(const std::string& path, std::size_t i) { return path + "[" + std::to_string(i) + "]"; }

namespace {

constexpr const char* kMenus[] = {"title", "root", "chapter", "audio", "subtitle", "angle"};
constexpr const char* kQualities[] = {"low", "medium", "high"};
constexpr const char* kTendencies[] = {"soft", "middle", "sharp"};
constexpr const char* kSourceLists[] = {"folder", "subFolders"};
constexpr const char* kCategories[] = {
    "PlayTitle",      "PlayVtsTitle", "PlayVtsChapter", "GoFirstPlay", "TitleMenuOrVmgmPgc", "RootMenu",
    "ChapterMenu",    "AudioMenu",    "SubtitleMenu",   "AngleMenu",   "PageOrPgc",          "SelectAudio",
    "SelectSubtitle", "SelectAngle",  "ButtonDisabled", "EndPlayback", "HexCommand",
};
constexpr const char* kPageSteps[] = {"previous", "next", "page", "pgc"};
constexpr const char* kStyleFlags[] = {"bold", "italic", "underline", "shadow"};
constexpr const char* kDecorationKinds[] = {"None",       "LightFrame", "ShadowEdge", "Gradation1",
                                            "Gradation2", "Emphasis3D", "ThickFrame"};
constexpr const char* kHighlights[] = {"box", "text"};

constexpr CodeNames kStyleNames{kStyleFlags, 4};
constexpr CodeNames kDecorationNames{kDecorationKinds, 7};
constexpr CodeNames kHighlightNames{kHighlights, 2};

struct SpecialSelect {
  int32_t code;
  const char* name;
};
constexpr SpecialSelect kForcedSelectNames[] = {
    {0, "none"},
    {kForcedFirstMenuButton, "firstMenuButton"},
    {kForcedFirstLinkButton, "firstLinkButton"},
    {kForcedLastLinkButton, "lastLinkButton"},
};

constexpr uint32_t kColourBits = 0x00FFFFFFu;

uint32_t Bits(int32_t v) { return static_cast<uint32_t>(v); }
int32_t Word(uint32_t v) { return static_cast<int32_t>(v); }

}  // namespace

const CodeNames kMenuNames{kMenus, 6};
const CodeNames kQualityNames{kQualities, 3};
const CodeNames kTendencyNames{kTendencies, 3};
const CodeNames kSourceListNames{kSourceLists, 2};
const CodeNames kCategoryNames{kCategories, 17};
const CodeNames kPageStepNames{kPageSteps, 4};

int CodeNames::Value(std::string_view name) const {
  for (int i = 0; i < count; ++i)
    if (name == names[i]) return i;
  return -1;
}

std::string CodeNames::List() const {
  std::string list;
  for (int i = 0; i < count; ++i) {
    if (i > 0) list += i + 1 == count ? " or " : ", ";
    list += "\"" + std::string(names[i]) + "\"";
  }
  return list;
}

const char* TypeName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::object: return "an object";
    case Json::value_t::array: return "an array";
    case Json::value_t::string: return "a string";
    case Json::value_t::boolean: return "true or false";
    case Json::value_t::number_float: return "a fraction";
    default: return "a number";
  }
}

int64_t IntegerFrom(const Json& value, const std::string& path, int64_t lo, int64_t hi) {
  const bool any32 = lo == INT32_MIN && hi == INT32_MAX;
  const std::string range = any32 ? "a 32-bit number's range" : std::to_string(lo) + ".." + std::to_string(hi);
  if (!value.is_number_integer())
    Fail(path, "expected a whole number" + (any32 ? std::string() : " " + range) + ", found " + TypeName(value));
  if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX))
    Fail(path, value.dump() + " is outside " + range);
  const int64_t v = value.get<int64_t>();
  if (v < lo || v > hi) Fail(path, std::to_string(v) + " is outside " + range);
  return v;
}

bool BoolFrom(const Json& value, const std::string& path) {
  if (!value.is_boolean()) Fail(path, std::string("expected true or false, found ") + TypeName(value));
  return value.get<bool>();
}

const std::string& StringFrom(const Json& value, const std::string& path) {
  if (!value.is_string()) Fail(path, std::string("expected a string, found ") + TypeName(value));
  return value.get_ref<const std::string&>();
}

int CodeFrom(const CodeNames& names, const Json& value, const std::string& path) {
  if (!value.is_string()) Fail(path, "expected one of " + names.List() + ", found " + TypeName(value));
  const int code = names.Value(value.get_ref<const std::string&>());
  if (code < 0) Fail(path, "unknown value " + value.dump() + " (one of " + names.List() + ")");
  return code;
}

const Json& ArrayFrom(const Json& value, const std::string& path) {
  if (!value.is_array()) Fail(path, std::string("expected an array, found ") + TypeName(value));
  return value;
}

ObjectReader::ObjectReader(const Json& value, std::string path) : object_(value), path_(std::move(path)) {
  if (!value.is_object()) Fail(path_, std::string("expected an object, found ") + TypeName(value));
}

const Json* ObjectReader::Get(std::string_view key) {
  known_.emplace_back(key);
  auto it = object_.find(std::string(key));
  return it == object_.end() ? nullptr : &*it;
}

void ObjectReader::Finish() const {
  for (auto it = object_.begin(); it != object_.end(); ++it)
    if (std::find(known_.begin(), known_.end(), it.key()) == known_.end()) Fail(Key(path_, it.key()), "unknown field");
}

const char* AspectName(int32_t code) { return code == Aspect16x9 ? "16:9" : "4:3"; }

int32_t AspectFromJson(const Json& value, const std::string& path) {
  if (value.is_string() && value.get_ref<const std::string&>() == "4:3") return Aspect4x3;
  if (value.is_string() && value.get_ref<const std::string&>() == "16:9") return Aspect16x9;
  Fail(path,
       std::string("expected \"4:3\" or \"16:9\", found ") + (value.is_string() ? value.dump() : TypeName(value)));
}

// --- Words ----------------------------------------------------------------

Json WordToJson(const WordField& field, int32_t v) {
  switch (field.kind) {
    case WordKind::Number: return v;
    case WordKind::Range: return std::clamp(v, field.lo, field.hi);
    case WordKind::Bool: return v != 0;
    case WordKind::Colour: {
      char text[8];
      std::snprintf(text, sizeof text, "#%06X", Bits(v) & kColourBits);
      return text;
    }
    case WordKind::Bit: return ((Bits(v) >> field.bit) & 1u) != 0;
    case WordKind::Highlight: return kHighlightNames.Name((Bits(v) >> 24) & 1u);
    case WordKind::Style: {
      Json flags = Json::array();
      for (int i = 0; i < kStyleNames.count; ++i)
        if (Bits(v) & (1u << i)) flags.push_back(kStyleNames.names[i]);
      return flags;
    }
    case WordKind::Decoration: {
      const int kind = static_cast<int>((Bits(v) >> 16) & 0xFFu);
      Json decoration = Json::object();
      decoration["kind"] = kDecorationNames.Name(kind) ? kDecorationNames.Name(kind) : "None";
      decoration["width"] = static_cast<int>(Bits(v) & 0xFu) + 1;
      decoration["frameKind"] = static_cast<int>((Bits(v) >> 4) & 0xFu);
      return decoration;
    }
    case WordKind::ForcedSelect:
      if (v >= 1 && v <= kMaxMenuButtons) return v;
      for (const SpecialSelect& s : kForcedSelectNames)
        if (s.code == v) return s.name;
      return "none";
    case WordKind::Seconds: return std::min(static_cast<int>(Bits(v) & 0xFFu) + 1, 60);
  }
  return v;
}

void WordFromJson(const WordField& field, const Json& value, const std::string& path, int32_t& word) {
  switch (field.kind) {
    case WordKind::Number: word = static_cast<int32_t>(IntegerFrom(value, path, INT32_MIN, INT32_MAX)); return;
    case WordKind::Range: word = static_cast<int32_t>(IntegerFrom(value, path, field.lo, field.hi)); return;
    case WordKind::Bool: word = BoolFrom(value, path) ? 1 : 0; return;
    case WordKind::Colour: {
      const std::string& text = StringFrom(value, path);
      const bool hex = text.size() == 7 && text[0] == '#' && std::all_of(text.begin() + 1, text.end(), [](char c) {
                         return std::isxdigit(static_cast<unsigned char>(c));
                       });
      if (!hex) Fail(path, "expected a colour \"#RRGGBB\", found " + value.dump());
      const uint32_t rgb = static_cast<uint32_t>(std::stoul(text.substr(1), nullptr, 16));
      word = Word((Bits(word) & ~kColourBits) | rgb);
      return;
    }
    case WordKind::Bit: {
      const uint32_t mask = 1u << field.bit;
      word = Word(BoolFrom(value, path) ? (Bits(word) | mask) : (Bits(word) & ~mask));
      return;
    }
    case WordKind::Highlight: {
      const uint32_t mask = 1u << 24;
      word = Word(CodeFrom(kHighlightNames, value, path) == 1 ? (Bits(word) | mask) : (Bits(word) & ~mask));
      return;
    }
    case WordKind::Style: {
      uint32_t flags = 0;
      const Json& list = ArrayFrom(value, path);
      for (std::size_t i = 0; i < list.size(); ++i) flags |= 1u << CodeFrom(kStyleNames, list[i], Index(path, i));
      word = Word((Bits(word) & ~0xFu) | flags);
      return;
    }
    case WordKind::Decoration: {
      ObjectReader reader(value, path);
      uint32_t bits = Bits(word);
      if (const Json* kind = reader.Get("kind"))
        bits = (bits & ~0x00FF0000u) | static_cast<uint32_t>(CodeFrom(kDecorationNames, *kind, reader.PathOf("kind")))
                                           << 16;
      if (const Json* width = reader.Get("width"))
        bits = (bits & ~0xFu) | static_cast<uint32_t>(IntegerFrom(*width, reader.PathOf("width"), 1, 16) - 1);
      if (const Json* frame = reader.Get("frameKind"))
        bits = (bits & ~0xF0u) | static_cast<uint32_t>(IntegerFrom(*frame, reader.PathOf("frameKind"), 0, 15)) << 4;
      reader.Finish();
      word = Word(bits);
      return;
    }
    case WordKind::ForcedSelect:
      if (value.is_string()) {
        for (const SpecialSelect& s : kForcedSelectNames)
          if (value.get_ref<const std::string&>() == s.name) {
            word = s.code;
            return;
          }
      }
      if (value.is_number_integer()) {
        word = static_cast<int32_t>(IntegerFrom(value, path, 1, kMaxMenuButtons));
        return;
      }
      Fail(path,
           "expected a menu button number 1..36, \"none\", \"firstMenuButton\", \"firstLinkButton\" or "
           "\"lastLinkButton\", found " +
               (value.is_string() ? value.dump() : std::string(TypeName(value))));
    case WordKind::Seconds:
      word = Word((Bits(word) & ~0xFFu) | static_cast<uint32_t>(IntegerFrom(value, path, 1, 60) - 1));
      return;
  }
}

// --- Tables ---------------------------------------------------------------

#define BRAMBLING_WORD(type, key, kind, field, ...) \
  WordField { key, WordKind::kind, offsetof(type, field), __VA_ARGS__ }

const WordField kPageWords[5] = {
    BRAMBLING_WORD(MenuPage, "backgroundColour", Colour, background),
    BRAMBLING_WORD(MenuPage, "useBackgroundPicture", Bit, background, 0, 0, 31),
    BRAMBLING_WORD(MenuPage, "firstPlayPage", Bit, firstPlay, 0, 0, 31),
    BRAMBLING_WORD(MenuPage, "seconds", Seconds, firstPlay),
    BRAMBLING_WORD(MenuPage, "blind", Bool, blind),
};

const WordField kLabelWords[13] = {
    BRAMBLING_WORD(MenuPage, "x", Number, labelX),
    BRAMBLING_WORD(MenuPage, "y", Number, labelY),
    BRAMBLING_WORD(MenuPage, "width", Number, labelWidth),
    BRAMBLING_WORD(MenuPage, "height", Number, labelHeight),
    BRAMBLING_WORD(MenuPage, "font", Number, labelFont),
    BRAMBLING_WORD(MenuPage, "fontSize", Number, labelFontSize),
    BRAMBLING_WORD(MenuPage, "leftMargin", Number, labelLeftMargin),
    BRAMBLING_WORD(MenuPage, "style", Style, labelStyle),
    BRAMBLING_WORD(MenuPage, "backColour", Colour, labelBackColour),
    BRAMBLING_WORD(MenuPage, "showPicture", Bit, labelBackColour, 0, 0, 31),
    BRAMBLING_WORD(MenuPage, "backTransparency", Range, labelBackTransparency, 0, 15),
    BRAMBLING_WORD(MenuPage, "textColour", Colour, labelTextColour),
    BRAMBLING_WORD(MenuPage, "decoration", Decoration, labelDecoration),
};

// The look both button styles share, in the order both are written.
// clang-format off
#define BRAMBLING_BUTTON_LOOK_WORDS(type)                                     \
  BRAMBLING_WORD(type, "font", Number, font),                                 \
  BRAMBLING_WORD(type, "fontSize", Number, fontSize),                         \
  BRAMBLING_WORD(type, "leftMargin", Number, leftMargin),                     \
  BRAMBLING_WORD(type, "style", Style, style),                                \
  BRAMBLING_WORD(type, "backColour", Colour, backColour),                     \
  BRAMBLING_WORD(type, "backTransparency", Range, backTransparency, 0, 15),   \
  BRAMBLING_WORD(type, "textColour", Colour, textColour),                     \
  BRAMBLING_WORD(type, "decoration", Decoration, decoration),                 \
  BRAMBLING_WORD(type, "selectColour", Colour, selectColour),                 \
  BRAMBLING_WORD(type, "highlight", Highlight, selectColour),                 \
  BRAMBLING_WORD(type, "selectTransparency", Range, selectTransparency, 0, 15), \
  BRAMBLING_WORD(type, "activateColour", Colour, activateColour),             \
  BRAMBLING_WORD(type, "activateTransparency", Range, activateTransparency, 0, 15)
// clang-format on

const WordField kMenuStyleWords[22] = {
    BRAMBLING_WORD(MenuButtonStyle, "itemsPerLine", Number, itemsPerLine),
    BRAMBLING_WORD(MenuButtonStyle, "horizontal", Bool, horizontal),
    BRAMBLING_WORD(MenuButtonStyle, "originX", Number, originX),
    BRAMBLING_WORD(MenuButtonStyle, "originY", Number, originY),
    BRAMBLING_WORD(MenuButtonStyle, "width", Number, width),
    BRAMBLING_WORD(MenuButtonStyle, "height", Number, height),
    BRAMBLING_WORD(MenuButtonStyle, "gapX", Number, gapX),
    BRAMBLING_WORD(MenuButtonStyle, "gapY", Number, gapY),
    BRAMBLING_BUTTON_LOOK_WORDS(MenuButtonStyle),
    BRAMBLING_WORD(MenuButtonStyle, "forcedSelect", ForcedSelect, forcedSelect),
};

const WordField kLinkStyleWords[18] = {
    BRAMBLING_WORD(LinkButtonStyle, "originX", Number, originX),
    BRAMBLING_WORD(LinkButtonStyle, "originY", Number, originY),
    BRAMBLING_WORD(LinkButtonStyle, "width", Number, width),
    BRAMBLING_WORD(LinkButtonStyle, "height", Number, height),
    BRAMBLING_WORD(LinkButtonStyle, "gapX", Number, gapX),
    BRAMBLING_BUTTON_LOOK_WORDS(LinkButtonStyle),
};

const WordField kSettingWords[12] = {
    BRAMBLING_WORD(Project, "mainFeatureLength", Range, mainFeatureLength, 1, 120),
    BRAMBLING_WORD(Project, "chapterInterval", Range, chapterInterval, 1, 120),
    BRAMBLING_WORD(Project, "playbackPattern", Range, playbackPattern, 0, 7),
    BRAMBLING_WORD(Project, "titleCount", Range, titleCount, 0, 99),
    BRAMBLING_WORD(Project, "mainFeatureColour", Colour, mainFeatureSource),
    BRAMBLING_WORD(Project, "mainFeaturePictures", Bit, mainFeatureSource, 0, 0, 31),
    BRAMBLING_WORD(Project, "overscanMargin", Range, overscanMargin, 0, 50),
    BRAMBLING_WORD(Project, "overscanMarginX", Range, overscanMarginX, 0, 75),
    BRAMBLING_WORD(Project, "strictBitLimit", Bool, strictBitLimit),
    BRAMBLING_WORD(Project, "brightness", Range, brightness, -32, 32),
    BRAMBLING_WORD(Project, "contrast", Range, contrast, -32, 32),
    BRAMBLING_WORD(Project, "saturation", Range, saturation, -32, 32),
};

#undef BRAMBLING_BUTTON_LOOK_WORDS
#undef BRAMBLING_WORD

std::string FileVersionName(int version) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(version) & 0xFFFFu);
  return text;
}

// --- Commands -------------------------------------------------------------

namespace {

constexpr CommandParameter kTitle{"title", 1, 1, 1, 99, false};
constexpr CommandParameter kChapter{"chapter", 2, 1, 1, 99, false};
constexpr CommandParameter kVts{"vts", 1, 1, 1, 99, false};
constexpr CommandParameter kTitleInSet{"title", 2, 1, 1, 99, false};
constexpr CommandParameter kVmgmPgc{"pgc", 1, 0, 1, 128, true};
constexpr CommandParameter kThenPgc{"pgc", 2, 0, 1, 128, true};
constexpr CommandParameter kAudio{"audio", 1, 1, 1, 8, false};
constexpr CommandParameter kSubtitle{"subtitle", 1, 0, 0, 32, false};
constexpr CommandParameter kAngle{"angle", 1, 1, 1, 9, false};
constexpr CommandParameter kNone{nullptr, 0, 0, 0, 0, false};

constexpr CommandShape kShapes[kCommandCategoryCount] = {
    /* PlayTitle */ {{kTitle, kNone}, 1},
    /* PlayVtsTitle */ {{kTitle, kNone}, 1},
    /* PlayVtsChapter */ {{kTitle, kChapter}, 2},
    /* GoFirstPlay */ {{kNone, kNone}, 0},
    /* TitleMenuOrVmgmPgc */ {{kVmgmPgc, kNone}, 1},
    /* RootMenu */ {{kVts, kTitleInSet}, 2},
    /* ChapterMenu */ {{kVts, kTitleInSet}, 2},
    /* AudioMenu */ {{kVts, kTitleInSet}, 2},
    /* SubtitleMenu */ {{kVts, kTitleInSet}, 2},
    /* AngleMenu */ {{kVts, kTitleInSet}, 2},
    /* PageOrPgc: by name */ {{kNone, kNone}, 0},
    /* SelectAudio */ {{kAudio, kThenPgc}, 2},
    /* SelectSubtitle */ {{kSubtitle, kThenPgc}, 2},
    /* SelectAngle */ {{kAngle, kThenPgc}, 2},
    /* ButtonDisabled */ {{kNone, kNone}, 0},
    /* EndPlayback */ {{kNone, kNone}, 0},
    /* HexCommand: by name */ {{kNone, kNone}, 0},
};

}  // namespace

const CommandShape& CommandShapeOf(int category) { return kShapes[std::clamp(category, 0, kCommandCategoryCount - 1)]; }

}  // namespace brambling::project_json

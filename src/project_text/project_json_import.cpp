// Reading the project's text form: the new-project defaults first, then
// every field the text gives, checked as it is read. Nothing reaches the
// caller's Project until the whole text has been read.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "model/page_store.h"
#include "model/project_fields.h"
#include "project_text/project_json.h"
#include "project_text/project_json_values.h"

namespace brambling {

namespace project_json {

namespace {

constexpr int kAcceptedFileVersions[] = {0x141, 0x130, 0x121, 0x120};

// A text field: UTF-8 in, code page 932 with a terminator in the field.
void TextFromJson(const Json& value, const std::string& path, char* field, std::size_t size) {
  const std::string& utf8 = StringFrom(value, path);
  if (utf8.find('\0') != std::string::npos) Fail(path, "a text cannot hold a NUL character");
  std::optional<std::string> cp932 = Utf8ToCp932(utf8);
  if (!cp932) Fail(path, "holds a character code page 932 has no place for");
  if (cp932->size() >= size)
    Fail(path, "is " + std::to_string(cp932->size()) + " bytes in code page 932; the field holds " +
                   std::to_string(size - 1));
  std::memset(field, 0, size);
  std::memcpy(field, cp932->data(), cp932->size());
}

template <std::size_t N>
void TextFromJson(const Json& value, const std::string& path, char (&field)[N]) {
  TextFromJson(value, path, field, N);
}

// "X:\..." in the text is a DOS path as the project keeps it.
bool LooksLikeDosPath(std::string_view text) {
  return text.size() >= 3 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':' && text[2] == '\\';
}

// A path field: "" stays empty, a DOS path is taken as it stands, anything
// else is a host path, relative to the text's folder unless it begins with "/".
void PathFromJson(const Json& value, const std::string& path, const ProjectJsonPlace& place, char (&field)[kPathSize]) {
  const std::string& text = StringFrom(value, path);
  if (text.empty() || LooksLikeDosPath(text)) {
    TextFromJson(value, path, field);
    return;
  }
  const std::string host = AbsoluteNormalHostPath(text.front() == '/' ? text : place.folder + text);
  std::optional<std::string> dos = host.empty() ? std::nullopt : place.drives.ToDos(host);
  if (!dos)
    Fail(path, "\"" + text +
                   "\" has no DOS name: it lies on no drive (drives.txt), holds a character code page 932 has no "
                   "place for, or is longer than 259 bytes");
  std::memset(field, 0, kPathSize);
  std::memcpy(field, dos->data(), dos->size());
}

// The value of a hexadecimal digit, -1 for any other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

void ClearSlot(Project& project, int slot) {
  std::memset(project.slotText[slot], 0, kTextSize);
  std::memset(&project.slotCommand[slot], 0, sizeof(SlotCommand));
  std::memset(project.slotPath[slot], 0, kPathSize);
  project.slotFontSize[slot] = 0;
}

void ReadWords(ObjectReader& reader, const WordField* fields, std::size_t count, void* record, std::size_t step = 0) {
  for (std::size_t i = 0; i < count; ++i) {
    const WordField& field = fields[i];
    if (const Json* value = reader.Get(field.key))
      WordFromJson(field, *value, reader.PathOf(field.key), WordAt(record, field.offset + step));
  }
}

// Every 8 bytes in pairs of hexadecimal digits; blanks between them are free.
NavCommand CodeFromJson(const Json& value, const std::string& path) {
  const std::string& text = StringFrom(value, path);
  std::string digits;
  for (char c : text)
    if (c != ' ') digits.push_back(c);
  const bool hex = digits.size() == 16 && std::all_of(digits.begin(), digits.end(), [](char c) {
                     return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                   });
  if (!hex) Fail(path, "expected 8 bytes in hexadecimal (\"30 02 00 00 00 05 00 00\"), found " + value.dump());
  NavCommand bytes{};
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<uint8_t>(HexDigit(digits[2 * i]) * 16 + HexDigit(digits[2 * i + 1]));
  return bytes;
}

// The command starts as the button's default; a new category starts with
// zero bytes and the first entry of every list.
void CommandFromJson(const Json& value, const std::string& path, SlotCommand& command) {
  ObjectReader reader(value, path);
  if (const Json* category = reader.Get("category")) {
    const int code = CodeFrom(kCategoryNames, *category, reader.PathOf("category"));
    if (code != command.category) command = SlotCommand{{}, static_cast<uint8_t>(code), 0, 0, 0};
  }
  const int category = command.category;
  const CommandShape& shape = CommandShapeOf(category);
  for (int i = 0; i < shape.count && category != PageOrPgc && category != HexCommand; ++i) {
    const CommandParameter& parameter = shape.parameters[i];
    const Json* v = reader.Get(parameter.key);
    if (!v) continue;
    const int64_t n = IntegerFrom(*v, reader.PathOf(parameter.key), parameter.lo, parameter.hi);
    (parameter.which == 1 ? command.parameter1 : command.parameter2) = static_cast<uint8_t>(n - parameter.bias);
  }
  if (category == PageOrPgc) {
    if (const Json* step = reader.Get("step"))
      command.parameter1 = static_cast<uint8_t>(CodeFrom(kPageStepNames, *step, reader.PathOf("step")));
    const char* numbered = command.parameter1 == ChosenPage  ? "page"
                           : command.parameter1 == ChosenPgc ? "pgc"
                                                             : nullptr;
    if (numbered) {
      if (const Json* n = reader.Get(numbered))
        command.parameter2 = static_cast<uint8_t>(IntegerFrom(*n, reader.PathOf(numbered), 1, 128) - 1);
    }
  }
  if (category == HexCommand) {
    if (const Json* code = reader.Get("code")) {
      const NavCommand bytes = CodeFromJson(*code, reader.PathOf("code"));
      std::memcpy(command.command, bytes.data(), bytes.size());
    }
  }
  reader.Finish();
}

void ButtonFromJson(const Json& value, const std::string& path, Project& project, int slot) {
  ObjectReader reader(value, path);
  if (const Json* name = reader.Get("name")) TextFromJson(*name, reader.PathOf("name"), project.slotText[slot]);
  if (const Json* size = reader.Get("fontSize"))
    project.slotFontSize[slot] = static_cast<uint8_t>(IntegerFrom(*size, reader.PathOf("fontSize"), 0, 255));
  if (const Json* command = reader.Get("command"))
    CommandFromJson(*command, reader.PathOf("command"), project.slotCommand[slot]);
  reader.Finish();
}

class Builder {
 public:
  Builder(const ProjectJsonPlace& place, Project& out) : place_(place), out_(out) {}

  // A new page at the end of the page store (its run follows all others),
  // then what the text gives.
  void AddPage(Project& project, int domain, int vtsIndex, int kind, const Json& value, const std::string& path) {
    ObjectReader reader(value, path);
    const int index = project.pageCount;
    switch (InsertPage(project, index, domain, vtsIndex, kind)) {
      case kInsertDone: break;
      case kInsertNoSlots: Fail(path, "the pages need more than 3,584 item slots (20 + menu buttons a page)");
      default: Fail(path, "a project holds at most 128 pages");
    }
    MenuPage& page = project.pages[index];
    const int first = FirstSlotOf(project, index);
    ReadWords(reader, kPageWords, std::size(kPageWords), &page);
    if (const Json* picture = reader.Get("backgroundPicture"))
      PathFromJson(*picture, reader.PathOf("backgroundPicture"), place_, page.backgroundPath);

    if (const Json* labels = reader.Get("labels")) {
      const std::string at = reader.PathOf("labels");
      const Json& list = ArrayFrom(*labels, at);
      if (list.size() > static_cast<std::size_t>(kMaxLabels)) Fail(at, "a page holds at most 16 labels");
      page.labelCount = static_cast<int32_t>(list.size());
      // Labels a new page does not have start from its label 0.
      for (std::size_t i = 1; i < list.size(); ++i) CopyLabel(project, index, first, static_cast<int>(i), 0);
      for (std::size_t i = 1; i < list.size(); ++i) {
        std::memset(project.slotText[first + i], 0, kTextSize);
        std::memset(project.slotPath[first + i], 0, kPathSize);
      }
      for (std::size_t i = 0; i < list.size(); ++i) {
        ObjectReader label(list[i], Index(at, i));
        const int slot = first + static_cast<int>(i);
        if (const Json* text = label.Get("text")) TextFromJson(*text, label.PathOf("text"), project.slotText[slot]);
        if (const Json* picture = label.Get("picture"))
          PathFromJson(*picture, label.PathOf("picture"), place_, project.slotPath[slot]);
        ReadWords(label, kLabelWords, std::size(kLabelWords), &page, 4 * i);
        label.Finish();
      }
    }

    if (const Json* buttons = reader.Get("buttons")) {
      const std::string at = reader.PathOf("buttons");
      const Json& list = ArrayFrom(*buttons, at);
      if (list.size() > static_cast<std::size_t>(kMaxMenuButtons)) Fail(at, "a page holds at most 36 menu buttons");
      const int count = static_cast<int>(list.size());
      if (SlotsInUse(project) - page.menuButtonCount + count > kSlotCapacity)
        Fail(at, "the pages need more than 3,584 item slots (20 + menu buttons a page)");
      for (int i = count; i < page.menuButtonCount; ++i) ClearSlot(project, first + kMenuSlotBase + i);
      page.menuButtonCount = count;
      for (int i = 0; i < count; ++i)
        ButtonFromJson(list[static_cast<std::size_t>(i)], Index(at, static_cast<std::size_t>(i)), project,
                       first + kMenuSlotBase + i);
    }
    if (const Json* links = reader.Get("linkButtons")) {
      const std::string at = reader.PathOf("linkButtons");
      const Json& list = ArrayFrom(*links, at);
      if (list.size() > static_cast<std::size_t>(kMaxLinkButtons)) Fail(at, "a page holds at most 4 link buttons");
      page.linkButtonCount = static_cast<int32_t>(list.size());
      for (std::size_t i = 0; i < list.size(); ++i)
        ButtonFromJson(list[i], Index(at, i), project, first + kLinkSlotBase + static_cast<int>(i));
    }
    if (page.menuButtonCount + page.linkButtonCount > kMaxButtons)
      Fail(path, "a page holds at most 36 buttons (menu buttons + link buttons)");

    if (const Json* style = reader.Get("buttonStyle")) {
      ObjectReader words(*style, reader.PathOf("buttonStyle"));
      ReadWords(words, kMenuStyleWords, std::size(kMenuStyleWords), &page.menuButtons);
      words.Finish();
    }
    if (const Json* style = reader.Get("linkButtonStyle")) {
      ObjectReader words(*style, reader.PathOf("linkButtonStyle"));
      ReadWords(words, kLinkStyleWords, std::size(kLinkStyleWords), &page.linkButtons);
      words.Finish();
    }
    reader.Finish();
  }

  // The menu's identity: domain, vtsIndex, kind.
  struct MenuIdentity {
    int domain = TitleMenu;
    int vtsIndex = 0;
    int kind = KindRoot;
  };
  static MenuIdentity IdentityFrom(ObjectReader& reader) {
    MenuIdentity id;
    int menu = 0;
    if (const Json* name = reader.Get("menu")) menu = CodeFrom(kMenuNames, *name, reader.PathOf("menu"));
    if (menu != 0) {
      id.domain = TitleSet;
      id.kind = menu - 1;
    }
    if (const Json* vts = reader.Get("vts")) {
      if (menu == 0) Fail(reader.PathOf("vts"), "the title menu belongs to no title set");
      id.vtsIndex = static_cast<int>(IntegerFrom(*vts, reader.PathOf("vts"), 1, kDomainCount - 1) - 1);
    }
    return id;
  }

  void Menus(const Json& value, const std::string& path) {
    const Json& menus = ArrayFrom(value, path);
    for (std::size_t m = 0; m < menus.size(); ++m) {
      ObjectReader menu(menus[m], Index(path, m));
      const MenuIdentity id = IdentityFrom(menu);
      if (const Json* pages = menu.Get("pages")) {
        const std::string at = menu.PathOf("pages");
        const Json& list = ArrayFrom(*pages, at);
        for (std::size_t p = 0; p < list.size(); ++p)
          AddPage(out_, id.domain, id.vtsIndex, id.kind, list[p], Index(at, p));
      } else {
        AddPage(out_, id.domain, id.vtsIndex, id.kind, Json::object(), menu.PathOf("pages"));
      }
      menu.Finish();
    }
  }

  // The page is made in a project of its own, then copied with the first
  // 52 slots of its run.
  void Clipboard(const Json& value, const std::string& path) {
    if (value.is_null()) return;
    ObjectReader reader(value, path);
    out_.clipboardFull = 1;
    if (const Json* full = reader.Get("full")) out_.clipboardFull = BoolFrom(*full, reader.PathOf("full")) ? 1 : 0;
    const MenuIdentity id = IdentityFrom(reader);
    std::unique_ptr<Project> scratch = NewZeroedProject();
    const Json* page = reader.Get("page");
    const std::string at = reader.PathOf("page");
    AddPage(*scratch, id.domain, id.vtsIndex, id.kind, page ? *page : Json::object(), at);
    if (page && page->contains("buttons")) {
      const Json& buttons = (*page)["buttons"];
      for (std::size_t i = kClipboardSlots - kMenuSlotBase; i < buttons.size(); ++i)
        if (!buttons[i].empty())
          Fail(Index(Key(at, "buttons"), i), "the clipboard keeps the slots of the first 32 menu buttons only");
    }
    reader.Finish();
    out_.clipboardPage = scratch->pages[0];
    for (int s = 0; s < kClipboardSlots; ++s) {
      std::memcpy(out_.clipboardText[s], scratch->slotText[s], kTextSize);
      out_.clipboardCommand[s] = scratch->slotCommand[s];
      out_.clipboardFontSize[s] = scratch->slotFontSize[s];
      std::memcpy(out_.clipboardPath[s], scratch->slotPath[s], kPathSize);
    }
  }

  void Settings(const Json& value, const std::string& path) {
    ObjectReader reader(value, path);
    if (const Json* aspects = reader.Get("menuAspect")) {
      const std::string at = reader.PathOf("menuAspect");
      const Json& list = ArrayFrom(*aspects, at);
      if (list.size() > static_cast<std::size_t>(kDomainCount))
        Fail(at, "100 entries at most: the title menu, then title sets 1..99");
      for (std::size_t i = 0; i < list.size(); ++i) out_.menuAspect[i] = AspectFromJson(list[i], Index(at, i));
    }
    if (const Json* aspect = reader.Get("mainFeatureAspect"))
      out_.mainFeatureAspect = AspectFromJson(*aspect, reader.PathOf("mainFeatureAspect"));
    if (const Json* mode = reader.Get("sourceListMode"))
      out_.sourceListMode = CodeFrom(kSourceListNames, *mode, reader.PathOf("sourceListMode"));
    if (const Json* quality = reader.Get("pictureQuality"))
      out_.pictureQuality = CodeFrom(kQualityNames, *quality, reader.PathOf("pictureQuality"));
    if (const Json* tendency = reader.Get("qualityTendency"))
      out_.qualityTendency = CodeFrom(kTendencyNames, *tendency, reader.PathOf("qualityTendency"));
    if (const Json* firstPlay = reader.Get("firstPlay")) {
      ObjectReader fp(*firstPlay, reader.PathOf("firstPlay"));
      uint32_t word = static_cast<uint32_t>(out_.firstPlaySetting);
      if (const Json* title = fp.Get("playTitle"))
        word = (word & 0x00FFFFFFu) | static_cast<uint32_t>(IntegerFrom(*title, fp.PathOf("playTitle"), 0, 99)) << 24;
      if (const Json* vts = fp.Get("vts"))
        word = (word & ~0xFF00u) | static_cast<uint32_t>(IntegerFrom(*vts, fp.PathOf("vts"), 1, 99) - 1) << 8;
      if (const Json* menu = fp.Get("menu"))
        word = (word & ~0xFFu) | static_cast<uint32_t>(CodeFrom(kMenuNames, *menu, fp.PathOf("menu")));
      fp.Finish();
      out_.firstPlaySetting = static_cast<int32_t>(word);
    }
    ReadWords(reader, kSettingWords, std::size(kSettingWords), &out_);
    // The side border follows the top and bottom one unless it is given.
    if (value.contains("overscanMargin") && !value.contains("overscanMarginX"))
      out_.overscanMarginX = out_.overscanMargin * 3 / 2;
    struct NamedPath {
      const char* key;
      char (&field)[kPathSize];
    } paths[] = {{"workInputFolder", out_.workInputFolder},       {"inputFolder", out_.inputFolder},
                 {"workOutputFolder", out_.workOutputFolder},     {"outputFolder", out_.outputFolder},
                 {"lastButtonTextFile", out_.lastButtonTextFile}, {"lastLabelTextFile", out_.lastLabelTextFile}};
    for (NamedPath& p : paths)
      if (const Json* v = reader.Get(p.key)) PathFromJson(*v, reader.PathOf(p.key), place_, p.field);
    reader.Finish();
  }

  void Fonts(const Json& value, const std::string& path) {
    const Json& list = ArrayFrom(value, path);
    if (list.size() > static_cast<std::size_t>(kMaxFonts)) Fail(path, "a project holds at most 16 fonts");
    std::memset(out_.fontNames, 0, sizeof out_.fontNames);
    for (std::size_t i = 0; i < list.size(); ++i) TextFromJson(list[i], Index(path, i), out_.fontNames[i]);
    out_.fontCount = static_cast<int32_t>(list.size());
  }

  void ExtraBytes(const Json& value, const std::string& path) {
    const Json& list = ArrayFrom(value, path);
    for (std::size_t i = 0; i < list.size(); ++i) {
      ObjectReader entry(list[i], Index(path, i));
      const Json* name = entry.Get("field");
      if (!name) Fail(entry.PathOf("field"), "missing: the field the bytes go to");
      const ProjectField* field = FindProjectField(StringFrom(*name, entry.PathOf("field")));
      if (!field) Fail(entry.PathOf("field"), "no field of the project is called " + name->dump());
      std::size_t at = 0;
      if (const Json* offset = entry.Get("at"))
        at = static_cast<std::size_t>(
            IntegerFrom(*offset, entry.PathOf("at"), 0, static_cast<int64_t>(field->size) - 1));
      const Json* hex = entry.Get("hex");
      static const std::string kNone;
      const std::string& digits = hex ? StringFrom(*hex, entry.PathOf("hex")) : kNone;
      std::vector<uint8_t> bytes(digits.size() / 2);
      bool valid = digits.size() % 2 == 0;
      for (std::size_t k = 0; valid && k < bytes.size(); ++k) {
        const int high = HexDigit(digits[2 * k]), low = HexDigit(digits[2 * k + 1]);
        valid = high >= 0 && low >= 0;
        bytes[k] = static_cast<uint8_t>(high * 16 + low);
      }
      if (!valid) Fail(entry.PathOf("hex"), "expected bytes as pairs of hexadecimal digits");
      if (at + bytes.size() > field->size)
        Fail(entry.PathOf("hex"), std::to_string(bytes.size()) + " bytes from " + std::to_string(at) +
                                      " run past the end of " + field->name + " (" + std::to_string(field->size) +
                                      " bytes)");
      entry.Finish();
      std::memcpy(reinterpret_cast<uint8_t*>(&out_) + field->offset + at, bytes.data(), bytes.size());
    }
  }

 private:
  const ProjectJsonPlace& place_;
  Project& out_;
};

}  // namespace

void BuildProject(const Json& root, const ProjectJsonPlace& place, const ProjectImportDefaults& defaults,
                  bool withExtraBytes, Project& out, int& fileVersion, FilmList* films) {
  ObjectReader reader(root, "");
  if (const Json* version = reader.Get("version")) {
    if (version->is_number_integer() && version->get<int64_t>() > kProjectJsonVersion)
      Fail("version", "version " + version->dump() + " is newer than this program reads (" +
                          std::to_string(kProjectJsonVersion) + ")");
    IntegerFrom(*version, "version", 1, kProjectJsonVersion);
  }
  fileVersion = 0x141;
  if (const Json* file = reader.Get("fileVersion")) {
    const std::string& text = StringFrom(*file, "fileVersion");
    fileVersion = -1;
    for (int accepted : kAcceptedFileVersions)
      if (text == FileVersionName(accepted)) fileVersion = accepted;
    if (fileVersion < 0)
      Fail("fileVersion", "expected \"0141\", \"0130\", \"0121\" or \"0120\", found " + file->dump());
  }

  // A fresh start with no preferences: start-up defaults, the main window's resets.
  ApplyStartupDefaults(out, defaults.programDirectoryDos.c_str());
  ApplyMainWindowResets(out);
  SetFieldText(out.projectPath, defaults.projectPathDos.substr(0, kPathSize - 1));

  Builder builder(place, out);
  if (const Json* path = reader.Get("projectPath")) PathFromJson(*path, "projectPath", place, out.projectPath);
  if (const Json* settings = reader.Get("settings")) builder.Settings(*settings, "settings");
  if (const Json* fonts = reader.Get("fonts")) builder.Fonts(*fonts, "fonts");
  if (const Json* scroll = reader.Get("vtsScroll"))
    out.vtsScroll = static_cast<int32_t>(IntegerFrom(*scroll, "vtsScroll", 0, 94));
  if (const Json* menus = reader.Get("menus")) builder.Menus(*menus, "menus");
  if (const Json* clipboard = reader.Get("clipboard")) builder.Clipboard(*clipboard, "clipboard");
  if (const Json* list = reader.Get("films")) {
    FilmList read;
    std::string error;
    if (!FilmsFromJsonList(*list, place.folder, read, error)) Fail("", error);
    if (films) *films = std::move(read);
  }
  if (const Json* compiled = reader.Get("compiledCommands"); compiled && BoolFrom(*compiled, "compiledCommands"))
    CompileButtonCommands(out);
  if (const Json* extra = reader.Get("extraBytes"); extra && withExtraBytes) {
    builder.ExtraBytes(*extra, "extraBytes");
    if (!ValidateProjectInvariants(out))
      Fail("extraBytes", "the bytes break the limits of the counts (pages, labels, buttons, slots, fonts)");
  }
  reader.Finish();
}

// The parser's own reading of the text, every error of it with its place:
// the library reports a number outside a double's range (out_of_range 406)
// through the same error path as a syntax error, but only the syntax error's
// message carries the line and column, so the place is taken from the
// lexer's position for all of them.
class PlacedDomParser : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  explicit PlacedDomParser(Json& root) : json_sax_dom_parser(root, false) {}

  template <class Exception>
  bool parse_error(const nlohmann::detail::position_t& position, const std::string&, const Exception& ex) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
    std::string what = ex.what();
    const std::size_t at = what.find("] ");
    if (at != std::string::npos) what = what.substr(at + 2);
    if (what.rfind("parse error", 0) != 0)
      what = "parse error at line " + std::to_string(position.lines_read + 1) + ", column " +
             std::to_string(position.chars_read_current_line) + ": " + what;
    error = std::move(what);
    return json_sax_dom_parser::parse_error(position, std::string(), ex);
  }
  // The form the library's interface check asks for (the binary readers').
  bool parse_error(std::size_t position, const std::string& last, const nlohmann::detail::exception& ex) {
    error = ex.what();
    return json_sax_dom_parser::parse_error(position, last, ex);
  }

  std::optional<std::string> error;
};

std::optional<std::string> ParseJsonText(std::string_view text, Json& root) {
  PlacedDomParser parser(root);
  if (Json::sax_parse(text.begin(), text.end(), &parser) && !parser.error) return std::nullopt;
  return parser.error ? parser.error : std::optional<std::string>("parse error: the text is not JSON");
}

}  // namespace project_json

ProjectImportResult ImportProjectJson(std::string_view text, const ProjectJsonPlace& place,
                                      const ProjectImportDefaults& defaults, Project& project) {
  using namespace project_json;
  ProjectImportResult result;
  Json root;
  if (std::optional<std::string> error = ParseJsonText(text, root)) {
    result.error = std::move(*error);
    return result;
  }
  std::unique_ptr<Project> built = NewZeroedProject();
  try {
    BuildProject(root, place, defaults, true, *built, result.fileVersion, &result.films);
  } catch (const ImportError& e) {
    result.error = (e.path.empty() ? std::string() : e.path + ": ") + e.what;
    return result;
  }
  std::memcpy(static_cast<void*>(&project), built.get(), kProjectSize);
  result.ok = true;
  return result;
}

}  // namespace brambling

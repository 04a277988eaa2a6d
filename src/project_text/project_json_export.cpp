// Writing the project's text form. Every field is written as what it
// means; a value the schema has no word for is written as the nearest one it
// has. Then the text is read back into a second Project, and every byte in
// which the two differ goes into "extraBytes", so that importing the text
// gives the project's bytes exactly.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "model/project_fields.h"
#include "project_text/project_json.h"
#include "project_text/project_json_values.h"

namespace brambling {

namespace project_json {

namespace {

// The text of a field when code page 932 and UTF-8 carry it both ways
// unchanged; "" otherwise (extraBytes then carries the bytes).
std::string TextToJson(const char* field, std::size_t size) {
  const std::string_view text = FieldText(field, size);
  // A text that fills its field has no terminator: the text form keeps one.
  const std::string_view kept = text.size() == size ? text.substr(0, SjisCutLength(text, size - 1)) : text;
  std::optional<std::string> utf8 = Cp932ToUtf8(kept);
  if (!utf8 || Utf8ToCp932(*utf8) != kept || utf8->find('\0') != std::string::npos) return {};
  return *utf8;
}

template <std::size_t N>
std::string TextToJson(const char (&field)[N]) {
  return TextToJson(field, N);
}

// A DOS path as a host path, relative to the text's folder when it lies
// inside it, as long as reading it back gives the same DOS path; else the
// DOS path itself, or "" (then extraBytes carries it).
std::string PathToJson(const char (&field)[kPathSize], const ProjectJsonPlace& place) {
  const std::string dos = std::string(FieldText(field));
  const std::string utf8 = TextToJson(field);
  if (dos.empty() || utf8.empty()) return {};
  if (!IsFullDosPath(dos)) return {};
  if (std::optional<std::string> host = place.drives.ToHost(dos)) {
    const std::string written = HostPathRelativeTo(*host, place.folder);
    const std::string back = AbsoluteNormalHostPath(written.front() == '/' ? written : place.folder + written);
    if (place.drives.ToDos(back) == dos) return written;
  }
  return utf8;
}

Json WordsToJson(const WordField* fields, std::size_t count, const void* record, std::size_t step = 0) {
  Json object = Json::object();
  for (std::size_t i = 0; i < count; ++i)
    object[fields[i].key] = WordToJson(fields[i], WordAt(record, fields[i].offset + step));
  return object;
}

Json CommandToJson(const SlotCommand& c) {
  Json command = Json::object();
  const int category = c.category < kCommandCategoryCount ? int{c.category} : int{HexCommand};
  command["category"] = kCategoryNames.Name(category);
  const CommandShape& shape = CommandShapeOf(category);
  for (int i = 0; i < shape.count && category != PageOrPgc && category != HexCommand; ++i) {
    const CommandParameter& parameter = shape.parameters[i];
    const int byte = parameter.which == 1 ? c.parameter1 : c.parameter2;
    if (parameter.omitWhenZero && byte == 0) continue;
    command[parameter.key] = std::clamp(byte + parameter.bias, parameter.lo, parameter.hi);
  }
  if (category == PageOrPgc) {
    const int step = std::min<int>(c.parameter1, ChosenPgc);
    command["step"] = kPageStepNames.Name(step);
    if (step == ChosenPage) command["page"] = std::min(c.parameter2 + 1, 128);
    if (step == ChosenPgc) command["pgc"] = std::min(c.parameter2 + 1, 128);
  }
  if (category == HexCommand) {
    char text[3 * 8];
    for (int i = 0; i < 8; ++i) std::snprintf(text + 3 * i, 4, i < 7 ? "%02X " : "%02X", c.command[i]);
    command["code"] = text;
  }
  return command;
}

Json ButtonToJson(const char (&text)[kTextSize], uint8_t fontSize, const SlotCommand& command) {
  Json button = Json::object();
  button["name"] = TextToJson(text);
  button["fontSize"] = fontSize;
  button["command"] = CommandToJson(command);
  return button;
}

// The slots of a page's run: the item store, or the clipboard's 52.
struct SlotArrays {
  const char (*text)[kTextSize];
  const SlotCommand* command;
  const uint8_t* fontSize;
  const char (*path)[kPathSize];
  int count;
};

Json PageToJson(const MenuPage& page, const SlotArrays& slots, int first, const ProjectJsonPlace& place) {
  Json object = Json::object();
  for (const WordField& field : kPageWords) {
    object[field.key] = WordToJson(field, WordAt(&page, field.offset));
    if (field.offset == offsetof(MenuPage, background) && field.kind == WordKind::Bit)
      object["backgroundPicture"] = PathToJson(page.backgroundPath, place);
  }
  Json labels = Json::array();
  for (int i = 0; i < page.labelCount; ++i) {
    const int slot = first + i;
    Json label = Json::object();
    label["text"] = TextToJson(slots.text[slot]);
    label["picture"] = PathToJson(slots.path[slot], place);
    label.update(WordsToJson(kLabelWords, std::size(kLabelWords), &page, 4 * static_cast<std::size_t>(i)));
    labels.push_back(std::move(label));
  }
  object["labels"] = std::move(labels);
  Json buttons = Json::array();
  for (int i = 0; i < page.menuButtonCount; ++i) {
    const int slot = first + kMenuSlotBase + i;
    if (slot >= slots.count) {
      buttons.push_back(Json::object());  // a clipboard page's button past its 52 slots
      continue;
    }
    buttons.push_back(ButtonToJson(slots.text[slot], slots.fontSize[slot], slots.command[slot]));
  }
  object["buttons"] = std::move(buttons);
  object["buttonStyle"] = WordsToJson(kMenuStyleWords, std::size(kMenuStyleWords), &page.menuButtons);
  Json links = Json::array();
  for (int i = 0; i < page.linkButtonCount; ++i) {
    const int slot = first + kLinkSlotBase + i;
    links.push_back(ButtonToJson(slots.text[slot], slots.fontSize[slot], slots.command[slot]));
  }
  object["linkButtons"] = std::move(links);
  object["linkButtonStyle"] = WordsToJson(kLinkStyleWords, std::size(kLinkStyleWords), &page.linkButtons);
  return object;
}

// The menu a page is written under: "title", or a title-set menu by kind and
// title set (values without a name take the nearest one that has).
struct MenuKey {
  int menu;  // kMenuNames
  int vts;   // 1..99, title-set menus
  bool operator==(const MenuKey&) const = default;
};
MenuKey MenuKeyOf(const MenuPage& page) {
  if (page.domain == TitleMenu) return {0, 0};
  return {1 + std::clamp(page.kind, 0, 4), std::clamp(page.vtsIndex, 0, kDomainCount - 2) + 1};
}
void PutMenuKey(Json& object, const MenuKey& key) {
  object["menu"] = kMenuNames.Name(key.menu);
  if (key.menu != 0) object["vts"] = key.vts;
}

Json SettingsToJson(const Project& p, const ProjectJsonPlace& place) {
  Json s = Json::object();
  int aspects = kDomainCount;
  while (aspects > 0 && p.menuAspect[aspects - 1] == Aspect4x3) --aspects;
  Json menuAspect = Json::array();
  for (int i = 0; i < aspects; ++i) menuAspect.push_back(AspectName(p.menuAspect[i]));
  s["menuAspect"] = std::move(menuAspect);
  s["mainFeatureAspect"] = AspectName(p.mainFeatureAspect);
  s["sourceListMode"] = kSourceListNames.Name(p.sourceListMode != 0 ? 1 : 0);
  s["pictureQuality"] = kQualityNames.Name(std::clamp(p.pictureQuality, 0, 2));
  s["qualityTendency"] = kTendencyNames.Name(std::clamp(p.qualityTendency, 0, 2));
  const uint32_t firstPlay = static_cast<uint32_t>(p.firstPlaySetting);
  Json fp = Json::object();
  fp["playTitle"] = std::min<uint32_t>(firstPlay >> 24, 99);
  fp["vts"] = std::min<uint32_t>(((firstPlay >> 8) & 0xFFu) + 1, 99);
  fp["menu"] = kMenuNames.Name(static_cast<int>(std::min<uint32_t>(firstPlay & 0xFFu, 5)));
  s["mainFeatureLength"] = nullptr;  // keeps the layout's order; filled below
  s["chapterInterval"] = nullptr;
  s["firstPlay"] = std::move(fp);
  for (const WordField& field : kSettingWords) s[field.key] = WordToJson(field, WordAt(&p, field.offset));
  s["workInputFolder"] = PathToJson(p.workInputFolder, place);
  s["inputFolder"] = PathToJson(p.inputFolder, place);
  s["workOutputFolder"] = PathToJson(p.workOutputFolder, place);
  s["outputFolder"] = PathToJson(p.outputFolder, place);
  s["lastButtonTextFile"] = PathToJson(p.lastButtonTextFile, place);
  s["lastLabelTextFile"] = PathToJson(p.lastLabelTextFile, place);
  return s;
}

Json StructureToJson(const Project& p, const ProjectJsonPlace& place, int fileVersion) {
  Json root = Json::object();
  root["version"] = kProjectJsonVersion;
  root["fileVersion"] = FileVersionName(fileVersion);
  root["projectPath"] = PathToJson(p.projectPath, place);
  root["settings"] = SettingsToJson(p, place);
  Json fonts = Json::array();
  for (int i = 0; i < p.fontCount; ++i) fonts.push_back(TextToJson(p.fontNames[i]));
  root["fonts"] = std::move(fonts);
  root["vtsScroll"] = std::clamp(p.vtsScroll, 0, 94);

  const SlotArrays store{p.slotText, p.slotCommand, p.slotFontSize, p.slotPath, kSlotCapacity};
  Json menus = Json::array();
  int first = 0;
  for (int page = 0; page < p.pageCount; ++page) {
    const MenuKey key = MenuKeyOf(p.pages[page]);
    if (page == 0 || !(MenuKeyOf(p.pages[page - 1]) == key)) {
      Json menu = Json::object();
      PutMenuKey(menu, key);
      menu["pages"] = Json::array();
      menus.push_back(std::move(menu));
    }
    menus.back()["pages"].push_back(PageToJson(p.pages[page], store, first, place));
    first += SlotCountOf(p, page);
  }
  root["menus"] = std::move(menus);

  if (p.clipboardFull == 0) {
    root["clipboard"] = nullptr;
  } else {
    Json clipboard = Json::object();
    clipboard["full"] = true;
    PutMenuKey(clipboard, MenuKeyOf(p.clipboardPage));
    const SlotArrays slots{p.clipboardText, p.clipboardCommand, p.clipboardFontSize, p.clipboardPath, kClipboardSlots};
    clipboard["page"] = PageToJson(p.clipboardPage, slots, 0, place);
    root["clipboard"] = std::move(clipboard);
  }
  root["compiledCommands"] = false;
  return root;
}

// Runs of differing bytes within one field; runs closer than this many
// equal bytes are written as one.
constexpr std::size_t kJoinGap = 8;

Json ExtraBytesBetween(const Project& want, const Project& have) {
  const auto* a = reinterpret_cast<const uint8_t*>(&want);
  const auto* b = reinterpret_cast<const uint8_t*>(&have);
  Json extra = Json::array();
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const ProjectField& field : ProjectFields()) {
    if (std::memcmp(a + field.offset, b + field.offset, field.size) == 0) continue;
    std::size_t i = 0;
    while (i < field.size) {
      if (a[field.offset + i] == b[field.offset + i]) {
        ++i;
        continue;
      }
      std::size_t end = i + 1, last = i;
      while (end < field.size && end - last <= kJoinGap) {
        if (a[field.offset + end] != b[field.offset + end]) last = end;
        ++end;
      }
      std::string hex;
      for (std::size_t k = i; k <= last; ++k) {
        hex += kHex[a[field.offset + k] >> 4];
        hex += kHex[a[field.offset + k] & 15];
      }
      Json entry = Json::object();
      entry["field"] = field.name;
      if (i != 0) entry["at"] = i;
      entry["hex"] = std::move(hex);
      extra.push_back(std::move(entry));
      i = last + 1;
    }
  }
  return extra;
}

std::size_t CommandBytesDiffering(const Project& a, const Project& b) {
  std::size_t n = 0;
  for (int s = 0; s < kSlotCapacity; ++s) n += std::memcmp(a.slotCommand[s].command, b.slotCommand[s].command, 8) != 0;
  return n;
}

}  // namespace

}  // namespace project_json

std::string ExportProjectJson(const Project& project, const ProjectJsonPlace& place,
                              const ProjectExportOptions& options) {
  using namespace project_json;
  Json root = StructureToJson(project, place, options.fileVersion);
  if (options.films && !options.films->empty()) root["films"] = FilmsToJsonList(*options.films, place.folder);
  if (!options.fieldsOnly) {
    // What the fields alone give, with the command bytes left zero and with
    // them compiled as a build does: the nearer one is written.
    const ProjectImportDefaults defaults{"C:\\", ""};
    std::unique_ptr<Project> plain = NewZeroedProject();
    int version = 0;
    try {
      BuildProject(root, place, defaults, false, *plain, version);
    } catch (const ImportError& e) {
      throw std::logic_error("the project's text cannot be read back: " + e.path + ": " + e.what);
    }
    std::unique_ptr<Project> compiled = NewZeroedProject();
    std::memcpy(static_cast<void*>(compiled.get()), plain.get(), kProjectSize);
    CompileButtonCommands(*compiled);
    const bool useCompiled = CommandBytesDiffering(project, *compiled) < CommandBytesDiffering(project, *plain);
    root["compiledCommands"] = useCompiled;
    Json extra = ExtraBytesBetween(project, useCompiled ? *compiled : *plain);
    if (!extra.empty()) root["extraBytes"] = std::move(extra);
  }
  return root.dump(2) + "\n";
}

}  // namespace brambling

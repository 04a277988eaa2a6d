/*
 * Builds one table that names the stretches of bytes in a Project, in rising offset order, and
 * looks entries up by offset or by name. MakeFields goes through Project in declaration order and
 * hands each member to a FieldList, which splits pages into their parts and arrays into elements.
 * ProjectFields builds the table on first use and keeps it, so both lookups can return references
 * or pointers into it.
 */
#include "model/project_fields.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>

#include "model/project.h"

namespace brambling {

namespace {

// The offset counts from the start of the enclosing struct; AddPage adds the base.
struct Part {
  const char* name;
  std::size_t offset;
  std::size_t size;
};

// Takes name, offset and size from the same token, so they cannot disagree with the struct.
#define BRAMBLING_PART(type, field) \
  Part { #field, offsetof(type, field), sizeof(type::field) }

// Must follow the struct word for word. If one were left out, ProjectFieldAt would answer with the
// field before it for those bytes.
constexpr Part kMenuButtonStyleParts[] = {
    BRAMBLING_PART(MenuButtonStyle, itemsPerLine),   BRAMBLING_PART(MenuButtonStyle, horizontal),
    BRAMBLING_PART(MenuButtonStyle, originX),        BRAMBLING_PART(MenuButtonStyle, originY),
    BRAMBLING_PART(MenuButtonStyle, width),          BRAMBLING_PART(MenuButtonStyle, height),
    BRAMBLING_PART(MenuButtonStyle, gapX),           BRAMBLING_PART(MenuButtonStyle, gapY),
    BRAMBLING_PART(MenuButtonStyle, font),           BRAMBLING_PART(MenuButtonStyle, fontSize),
    BRAMBLING_PART(MenuButtonStyle, leftMargin),     BRAMBLING_PART(MenuButtonStyle, style),
    BRAMBLING_PART(MenuButtonStyle, backColour),     BRAMBLING_PART(MenuButtonStyle, backTransparency),
    BRAMBLING_PART(MenuButtonStyle, textColour),     BRAMBLING_PART(MenuButtonStyle, decoration),
    BRAMBLING_PART(MenuButtonStyle, selectColour),   BRAMBLING_PART(MenuButtonStyle, selectTransparency),
    BRAMBLING_PART(MenuButtonStyle, activateColour), BRAMBLING_PART(MenuButtonStyle, activateTransparency),
    BRAMBLING_PART(MenuButtonStyle, forcedSelect),
};

// Offsets start at 0 again: gapX is at 16 here, which makes 1,148 + 16 = 1,164 within a page.
constexpr Part kLinkButtonStyleParts[] = {
    BRAMBLING_PART(LinkButtonStyle, originX),
    BRAMBLING_PART(LinkButtonStyle, originY),
    BRAMBLING_PART(LinkButtonStyle, width),
    BRAMBLING_PART(LinkButtonStyle, height),
    BRAMBLING_PART(LinkButtonStyle, gapX),
    BRAMBLING_PART(LinkButtonStyle, font),
    BRAMBLING_PART(LinkButtonStyle, fontSize),
    BRAMBLING_PART(LinkButtonStyle, leftMargin),
    BRAMBLING_PART(LinkButtonStyle, style),
    BRAMBLING_PART(LinkButtonStyle, backColour),
    BRAMBLING_PART(LinkButtonStyle, backTransparency),
    BRAMBLING_PART(LinkButtonStyle, textColour),
    BRAMBLING_PART(LinkButtonStyle, decoration),
    BRAMBLING_PART(LinkButtonStyle, selectColour),
    BRAMBLING_PART(LinkButtonStyle, selectTransparency),
    BRAMBLING_PART(LinkButtonStyle, activateColour),
    BRAMBLING_PART(LinkButtonStyle, activateTransparency),
};

// The style groups are broken further below.
constexpr Part kMenuPageParts[] = {
    BRAMBLING_PART(MenuPage, backgroundPath),  BRAMBLING_PART(MenuPage, background),
    BRAMBLING_PART(MenuPage, domain),          BRAMBLING_PART(MenuPage, kind),
    BRAMBLING_PART(MenuPage, firstPlay),       BRAMBLING_PART(MenuPage, blind),
    BRAMBLING_PART(MenuPage, vtsIndex),        BRAMBLING_PART(MenuPage, labelCount),
    BRAMBLING_PART(MenuPage, labelX),          BRAMBLING_PART(MenuPage, labelY),
    BRAMBLING_PART(MenuPage, labelWidth),      BRAMBLING_PART(MenuPage, labelHeight),
    BRAMBLING_PART(MenuPage, labelFont),       BRAMBLING_PART(MenuPage, labelFontSize),
    BRAMBLING_PART(MenuPage, labelLeftMargin), BRAMBLING_PART(MenuPage, labelStyle),
    BRAMBLING_PART(MenuPage, labelBackColour), BRAMBLING_PART(MenuPage, labelBackTransparency),
    BRAMBLING_PART(MenuPage, labelTextColour), BRAMBLING_PART(MenuPage, labelDecoration),
    BRAMBLING_PART(MenuPage, menuButtonCount), BRAMBLING_PART(MenuPage, menuButtons),
    BRAMBLING_PART(MenuPage, linkButtonCount), BRAMBLING_PART(MenuPage, linkButtons),
};

#undef BRAMBLING_PART

// Does not sort, so the order of the calls is the order of the table. They have to come in rising
// offset order, because ProjectFieldAt does a binary search.
class FieldList {
 public:
  void Add(std::string name, std::size_t offset, std::size_t size) {
    fields_.push_back({std::move(name), offset, size});
  }
  // base is where the page starts in the Project. For pages[1].menuButtons.width that gives 2,572
  // + 1,216 + 1,060 + 16 = 4,864.
  void AddPage(const std::string& name, std::size_t base) {
    for (const Part& part : kMenuPageParts) {
      const std::string field = name + "." + part.name;
      // The two style groups are recognised by their offset, which no other part shares, and
      // replaced by their words; the group itself gets no entry.
      if (part.offset == offsetof(MenuPage, menuButtons)) {
        for (const Part& word : kMenuButtonStyleParts)
          Add(field + "." + word.name, base + part.offset + word.offset, 4);
      } else if (part.offset == offsetof(MenuPage, linkButtons)) {
        for (const Part& word : kLinkButtonStyleParts)
          Add(field + "." + word.name, base + part.offset + word.offset, 4);
      } else {
        // A label column stays whole, so pages[0].labelX is one field of 64 bytes, not 16 fields.
        Add(field, base + part.offset, part.size);
      }
    }
  }
  // count elements of elementSize bytes each, named name[i].
  void AddElements(const char* name, std::size_t base, int count, std::size_t elementSize) {
    // For example, slotText[2] starts at 158,224 + 2 x 512 = 159,248.
    for (int i = 0; i < count; ++i)
      Add(std::string(name) + "[" + std::to_string(i) + "]", base + static_cast<std::size_t>(i) * elementSize,
          elementSize);
  }
  // Moves the vector out, so it has to be the last call on the list.
  std::vector<ProjectField> Take() { return std::move(fields_); }

 private:
  std::vector<ProjectField> fields_;
};

// The lines below repeat the declaration order of Project, and a new member needs its line at the
// same place.
std::vector<ProjectField> MakeFields() {
  FieldList list;
#define BRAMBLING_WHOLE(field) list.Add(#field, offsetof(Project, field), sizeof(Project::field))
// The element size is the array's size divided by count, so count must be the first dimension:
// menuAspect gives 400 / 100 = 4 bytes.
#define BRAMBLING_EACH(field, count) \
  list.AddElements(#field, offsetof(Project, field), count, sizeof(Project::field) / (count))
  BRAMBLING_WHOLE(bodyStartMark);
  BRAMBLING_WHOLE(prefsStartMark);
  BRAMBLING_WHOLE(reserved8);
  BRAMBLING_EACH(menuAspect, kDomainCount);
  BRAMBLING_WHOLE(mainFeatureAspect);
  BRAMBLING_WHOLE(sourceListMode);
  BRAMBLING_WHOLE(reserved420);
  BRAMBLING_WHOLE(pictureQuality);
  BRAMBLING_WHOLE(qualityTendency);
  BRAMBLING_WHOLE(mainFeatureLength);
  BRAMBLING_WHOLE(chapterInterval);
  BRAMBLING_WHOLE(firstPlaySetting);
  BRAMBLING_WHOLE(playbackPattern);
  BRAMBLING_WHOLE(titleCount);
  BRAMBLING_WHOLE(mainFeatureSource);
  BRAMBLING_WHOLE(overscanMargin);
  BRAMBLING_WHOLE(overscanMarginX);
  BRAMBLING_WHOLE(strictBitLimit);
  BRAMBLING_WHOLE(reserved468);
  BRAMBLING_WHOLE(brightness);
  BRAMBLING_WHOLE(contrast);
  BRAMBLING_WHOLE(saturation);
  BRAMBLING_WHOLE(workInputFolder);
  BRAMBLING_WHOLE(inputFolder);
  BRAMBLING_WHOLE(workOutputFolder);
  BRAMBLING_WHOLE(outputFolder);
  BRAMBLING_WHOLE(lastButtonTextFile);
  BRAMBLING_WHOLE(lastLabelTextFile);
  BRAMBLING_WHOLE(prefsEndMark);
  BRAMBLING_WHOLE(reserved2048);
  BRAMBLING_WHOLE(reserved2308);
  BRAMBLING_WHOLE(projectPath);
  // Each page yields 60 fields, 22 plain parts plus 21 and 17 style words, so the 128 pages make
  // 7,680.
  for (int p = 0; p < kMaxPages; ++p)
    list.AddPage("pages[" + std::to_string(p) + "]", offsetof(Project, pages) + sizeof(MenuPage) * p);
  BRAMBLING_WHOLE(pageCount);
  BRAMBLING_EACH(slotText, kSlotCapacity);
  // A slot's command bytes, category and parameters stay together as one 12-byte field.
  BRAMBLING_EACH(slotCommand, kSlotCapacity);
  BRAMBLING_EACH(slotFontSize, kSlotCapacity);
  BRAMBLING_EACH(slotPath, kSlotCapacity);
  BRAMBLING_WHOLE(vtsScroll);
  BRAMBLING_WHOLE(fontCount);
  BRAMBLING_EACH(fontNames, kMaxFonts);
  BRAMBLING_WHOLE(clipboardFull);
  list.AddPage("clipboardPage", offsetof(Project, clipboardPage));
  BRAMBLING_EACH(clipboardText, kClipboardSlots);
  BRAMBLING_EACH(clipboardCommand, kClipboardSlots);
  BRAMBLING_EACH(clipboardFontSize, kClipboardSlots);
  BRAMBLING_EACH(clipboardPath, kClipboardSlots);
  BRAMBLING_WHOLE(bodyEndMark);
#undef BRAMBLING_WHOLE
#undef BRAMBLING_EACH
  return list.Take();
}

}  // namespace

// The local static is built once, even when threads race for the first call, and never changed
// afterwards, so references to its elements stay valid.
const std::vector<ProjectField>& ProjectFields() {
  static const std::vector<ProjectField> fields = MakeFields();
  return fields;
}

// Finds the first field that starts after offset and steps back one. Offset 18 stops at
// menuAspect[2], which starts at 20, and returns menuAspect[1], which covers 16..19. An offset
// past the end returns bodyEndMark, so callers that need a range check must make it themselves.
const ProjectField& ProjectFieldAt(std::size_t offset) {
  const std::vector<ProjectField>& fields = ProjectFields();
  auto after = std::upper_bound(fields.begin(), fields.end(), offset,
                                [](std::size_t at, const ProjectField& f) { return at < f.offset; });
  return after == fields.begin() ? fields.front() : *(after - 1);
}

// Matches full names only: "pages[0].kind" is found, while "menuAspect" without an index or
// "pages[0].menuButtons" gives nullptr.
const ProjectField* FindProjectField(std::string_view name) {
  static const std::unordered_map<std::string_view, const ProjectField*> byName = [] {
    std::unordered_map<std::string_view, const ProjectField*> map;
    // Keys and values both point into the table from ProjectFields, so no name is copied; this
    // relies on that table staying unchanged.
    for (const ProjectField& f : ProjectFields()) map.emplace(f.name, &f);
    return map;
  }();
  auto it = byName.find(name);
  return it == byName.end() ? nullptr : it->second;
}

}  // namespace brambling

// The named places of the Project layout, for reports and text forms that
// point at bytes: every leaf field of the body with its offset and size.
// Records (pages, the two button styles, slot commands) are broken into
// their fields; arrays of texts and records into their elements; word
// columns (labelX, menuAspect) are one field each.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brambling {

struct ProjectField {
  std::string name;  // "pages[3].labelX", "slotText[12]", "clipboardPage.menuButtons.font"
  std::size_t offset;
  std::size_t size;
};

// Every leaf field in offset order; together they cover the body without
// gaps or overlaps.
const std::vector<ProjectField>& ProjectFields();
// The field that holds body byte offset (offset < kProjectSize).
const ProjectField& ProjectFieldAt(std::size_t offset);
// By name; null when there is none.
const ProjectField* FindProjectField(std::string_view name);

}  // namespace brambling

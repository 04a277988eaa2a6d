// The bundled example project: a title menu of two pages and, for title sets
// 1 and 2, a root menu and a two-page chapter menu, with Japanese labels,
// named menu buttons with their command categories, and plain colour
// backgrounds. Made through the page-store primitives, so every invariant of
// the Project holds.
#pragma once

#include <string>
#include <string_view>

#include "model/project.h"

namespace brambling {

// Replaces the page store of project (which should hold the start-up
// defaults) with the example. Returns 0, or the page-store result that
// refused a page (the project may then hold part of the example).
int MakeExampleProject(Project& project);

// Writes the example's title-menu background, a 720 x 480 24-bit BMP (a
// night-sky gradient), at hostPath; false when it cannot be written.
bool WriteExampleBackground(const std::string& hostPath);
// The first title-menu page shows the picture at dosPath instead of its colour.
void UseExampleBackground(Project& project, std::string_view dosPath);

}  // namespace brambling

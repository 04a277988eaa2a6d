// The project as text: every field of the layout as one JSON document
// (docs/project-json.md), so that a project can be written by hand or by a
// script, kept in version control and moved. Texts are UTF-8, paths host
// paths (relative to the text's own folder when they lie inside it), button
// commands their category and parameters. What no field describes (text
// after a terminator, records past the counts, reserved words, flag bits no
// field names) is kept in "extraBytes", so that importing an export gives
// the same bytes back.
#pragma once

#include <string>
#include <string_view>

#include "model/film_list.h"
#include "model/project.h"
#include "platform/host_paths.h"

namespace brambling {

inline constexpr int kProjectJsonVersion = 1;

// Where the text lives: its host paths are relative to this folder.
struct ProjectJsonPlace {
  const DriveMap& drives;
  std::string folder;  // absolute host folder of the JSON file, ending in "/"
};

struct ProjectExportOptions {
  int fileVersion = 0x141;  // the version in the project file's magic
  bool fieldsOnly = false;  // leave extraBytes out
  // The films of the finished disc ("films": paths relative to the text's
  // folder like pictures); no section when null or empty.
  const FilmList* films = nullptr;
};

// The text (UTF-8, ending in a newline) of a project that passes
// ValidateProjectInvariants.
std::string ExportProjectJson(const Project& project, const ProjectJsonPlace& place,
                              const ProjectExportOptions& options = {});

struct ProjectImportDefaults {
  std::string programDirectoryDos;  // the drive of a new project's folders
  std::string projectPathDos;       // projectPath when the text names none
};

struct ProjectImportResult {
  bool ok = false;
  // "menus[2].pages[0].buttons[5].command.category: unknown value ..."
  std::string error;
  int fileVersion = 0x141;
  FilmList films;  // the "films" section
};

// On success every byte of project is replaced by what the text describes;
// on failure project is unchanged.
ProjectImportResult ImportProjectJson(std::string_view text, const ProjectJsonPlace& place,
                                      const ProjectImportDefaults& defaults, Project& project);

}  // namespace brambling

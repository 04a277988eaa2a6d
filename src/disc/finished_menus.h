// The finished disc's menu VOBs (VIDEO_TS.VOB, VTS_nn_0.VOB): the same
// pages and highlights as `brambling build` makes, recorded as a MenuLayout for
// the information files.
#pragma once

#include <functional>
#include <string>

#include "model/film_list.h"
#include "model/project.h"
#include "mux/vob_layout.h"
#include "nav/button_command.h"
#include "picture/picture_input.h"
#include "platform/host_paths.h"

namespace brambling {

// The disc's targets as the buttons see them: the project's menus, one
// title per title set up to the highest with a page or a film, and as many
// chapters as the title with the most has (a film's marks; one for a
// plain-colour title).
DiscTargets FinishedDiscTargets(const Project& project, const FilmList& films, int titleSetCount);

struct FinishedMenuRequest {
  DiscTargets targets;
  std::string discFolderDos;   // where the VOBs go (DOS form, ending in a backslash)
  std::string jpegModulePath;  // "" for the one beside the program
  std::string pictureFolder;
  PictureLoader::PictureFound pictureFound;
  std::function<bool()> cancelled;
};

struct FinishedMenuResult {
  bool ok = true;
  bool cancelled = false;
  std::string message;  // the build's message for the failure
  std::string reason;
};

// Compiles the buttons' commands against request.targets and writes every menu page; project's work
// output folder becomes discFolderDos.
FinishedMenuResult BuildFinishedMenus(Project& project, const HostContext& host, const FinishedMenuRequest& request,
                                      MenuLayout& layout);

// Whether the menu VOBs carry a silent AC-3 stream (the information files
// then declare it).
bool FinishedMenusCarrySilentAudio();

}  // namespace brambling

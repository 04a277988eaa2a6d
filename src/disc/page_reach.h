// Which menu pages a player can show on the disc the build makes: from
// First Play, the title key (the title menu) and the menu key (the root
// menu of the title set being played), along every command the build
// writes: the buttons of the pages reached as they are compiled, a blind
// page's jump, the First Play page's end, the crossing chains, the
// next-title chain and every title's end.
#pragma once

#include <vector>

#include "model/project.h"
#include "nav/button_command.h"

namespace brambling {

// One flag per page in use, in page order.
std::vector<bool> ReachablePages(const Project& project, const DiscTargets& disc, const CrossingChains& crossing);

// The title-menu page that First Play shows: the first one whose firstPlay
// has bit 31 set; -1 when there is none.
int FirstPlayPageOf(const Project& project);

// The blind page's jump: the compiled command of its first menu button when
// the page is a blind page that may be one (BlindAllowed) and has a menu
// button; the build then runs it before the page shows.
bool IsBlindPage(const Project& project, int page);

}  // namespace brambling

// Opening and closing one slot inside the runs in use: every later slot of
// the project moves up (down) by one. The caller changes the page's menu
// button count right after, and checks the 3,584-slot limit first.
#pragma once

#include "model/page_store.h"

namespace brambling {

inline void OpenSlot(Project& project, int at) {
  for (int s = SlotsInUse(project) - 1; s >= at; --s) MoveSlot(project, s + 1, s);
}

inline void CloseSlot(Project& project, int at) {
  const int total = SlotsInUse(project);
  for (int s = at; s + 1 < total; ++s) MoveSlot(project, s, s + 1);
}

}  // namespace brambling

// The menu an editor edits: a run of consecutive pages with its domain and,
// on title-set pages, its vtsIndex and kind.
#pragma once

#include "model/project.h"

namespace brambling {

struct MenuIdentity {
  int domain = TitleMenu;
  int vtsIndex = 0;
  int kind = KindRoot;

  bool operator==(const MenuIdentity&) const = default;
};

inline MenuIdentity MenuOf(const MenuPage& page) {
  if (page.domain == TitleMenu) return {TitleMenu, 0, KindRoot};
  return {page.domain, page.vtsIndex, page.kind};
}

// On the title menu only the domain is compared.
inline bool BelongsToMenu(const Project& project, int page, const MenuIdentity& menu) {
  if (page < 0 || page >= project.pageCount || page >= kMaxPages) return false;
  const MenuPage& p = project.pages[page];
  if (p.domain != menu.domain) return false;
  return menu.domain == TitleMenu || (p.vtsIndex == menu.vtsIndex && p.kind == menu.kind);
}

}  // namespace brambling

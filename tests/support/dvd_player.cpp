/*
 * Plays a DVD folder through libdvdnav, skipping waits and timed stills, and reports where
 * playback settles as a DvdState. Open comes first, then Run, then Press or Move from the menu
 * that was reached. Run and Press share one event loop, which ends at an endless still, at a title
 * when asked, or on a stop, an error or a spent budget. Calls on one player build on each other,
 * because the libdvdnav position and the last title set number stay in the object. PressInChild
 * plays such a sequence through RunInChild and reduces it to a landing.
 */
#include "support/dvd_player.h"

#include <cstdio>
#include <cstring>

namespace brambling::test {

namespace {

DvdDomain CurrentDomain(dvdnav_t* nav) {
  if (dvdnav_is_domain_fp(nav)) return DvdDomain::FirstPlay;
  if (dvdnav_is_domain_vmgm(nav)) return DvdDomain::VideoManagerMenu;
  if (dvdnav_is_domain_vtsm(nav)) return DvdDomain::TitleSetMenu;
  if (dvdnav_is_domain_vts(nav)) return DvdDomain::Title;
  return DvdDomain::None;
}

}  // namespace

const char* DomainName(DvdDomain domain) {
  switch (domain) {
    case DvdDomain::FirstPlay: return "first-play";
    case DvdDomain::VideoManagerMenu: return "vmg-menu";
    case DvdDomain::TitleSetMenu: return "vts-menu";
    case DvdDomain::Title: return "title";
    case DvdDomain::None: break;
  }
  return "none";
}

const char* EndingName(Ending ending) {
  switch (ending) {
    case Ending::Rests: return "rests";
    case Ending::Stops: return "stops";
    case Ending::Aborts: return "aborts";
    case Ending::Crashes: return "crashes";
    case Ending::Hangs: return "hangs";
    case Ending::Fails: break;
  }
  return "fails";
}

// Titles follow on the first line in the order they started, as in "titles 1 2"; each log entry
// gets an indented line of its own. The highlighted and forced-select buttons are not part of the
// text.
std::string DescribeState(const DvdState& s) {
  std::string text = std::string(DomainName(s.domain)) + " vts " + std::to_string(s.vts) + " title " +
                     std::to_string(s.title) + " part " + std::to_string(s.part) + " nav " +
                     std::to_string(s.navSector) + " buttons " + std::to_string(s.buttonCount) + " error '" + s.error +
                     "' titles";
  for (int t : s.titleStarts) text += " " + std::to_string(t);
  for (const auto& line : s.log) text += "\n  " + line;
  return text;
}

DvdPlayer::~DvdPlayer() {
  if (nav_) dvdnav_close(nav_);
}

bool DvdPlayer::Open(const std::string& folder, std::string* error) {
  if (dvdnav_open(&nav_, folder.c_str()) != DVDNAV_STATUS_OK) {
    if (error) *error = "dvdnav_open failed";
    // A null handle marks the player as not open: the destructor then closes nothing and RunFrom
    // answers "not open".
    nav_ = nullptr;
    return false;
  }
  dvdnav_set_readahead_flag(nav_, 0);
  dvdnav_set_PGC_positioning_flag(nav_, 1);
  return true;
}

void DvdPlayer::Capture(DvdState& state) {
  state.domain = CurrentDomain(nav_);
  // Taken from the last title set change event, not asked of libdvdnav here, so a press that stays
  // in the same title set still reports its number.
  state.vts = vts_;
  int32_t title = 0, part = 0;
  if (dvdnav_current_title_info(nav_, &title, &part) == DVDNAV_STATUS_OK) {
    state.title = title;
    state.part = part;
  }
  pci_t* pci = dvdnav_get_current_nav_pci(nav_);
  if (pci) {
    state.navSector = pci->pci_gi.nv_pck_lbn;
    state.buttonCount = pci->hli.hl_gi.btn_ns;
    state.forcedSelect = pci->hli.hl_gi.fosl_btnn;
    state.buttons.clear();
    // The highlight table has 36 entries, so the index stops there whatever count the disc gives;
    // buttonCount keeps the disc's own number.
    for (int i = 0; i < state.buttonCount && i < 36; ++i) {
      const btni_t& b = pci->hli.btnit[i];
      DvdButton button{static_cast<int>(b.x_start), static_cast<int>(b.y_start), static_cast<int>(b.x_end),
                       static_cast<int>(b.y_end),   static_cast<int>(b.up),      static_cast<int>(b.down),
                       static_cast<int>(b.left),    static_cast<int>(b.right),   {}};
      std::memcpy(button.command, &b.cmd, 8);
      state.buttons.push_back(button);
    }
  }
  // The highlight is the player's current state, whereas forcedSelect above is what the page on
  // the disc demands; the two can differ.
  int32_t button = 0;
  if (dvdnav_get_current_highlight(nav_, &button) == DVDNAV_STATUS_OK) state.highlighted = button;
}

DvdState DvdPlayer::Run(bool stopInTitle, int blockBudget) { return RunFrom(false, stopInTitle, blockBudget); }

// The budget counts events of every kind, not only data blocks, so a disc that loops through menus
// or commands still ends. Only a return with ok set means that playback settled.
DvdState DvdPlayer::RunFrom(bool inMenu, bool stopInTitle, int blockBudget) {
  DvdState state;
  if (!nav_) {
    state.error = "not open";
    return state;
  }
  uint8_t buffer[DVD_VIDEO_LB_LEN];
  // After a press, the still of the same page may come back without a new navigation packet.
  // Starting with true lets that still count as the resting place instead of being skipped.
  bool navSeen = inMenu;
  int lastTitle = 0, lastPart = 0;
  for (int blocks = 0; blocks < blockBudget; ++blocks) {
    int32_t event = 0, length = 0;
    if (dvdnav_get_next_block(nav_, buffer, &event, &length) != DVDNAV_STATUS_OK) {
      state.error = std::string("dvdnav_get_next_block: ") + dvdnav_err_to_string(nav_);
      Capture(state);
      return state;
    }
    switch (event) {
      case DVDNAV_NAV_PACKET: {
        navSeen = true;
        const DvdDomain domain = CurrentDomain(nav_);
        pci_t* pci = dvdnav_get_current_nav_pci(nav_);
        state.navPackets.push_back({domain, pci ? pci->pci_gi.nv_pck_lbn : 0});
        int32_t title = 0, part = 0;
        if (domain == DvdDomain::Title && dvdnav_current_title_info(nav_, &title, &part) == DVDNAV_STATUS_OK) {
          // Records a title when part 1 is entered, not for each packet in it: parts 1, 1, 2 of
          // title 1 and then part 1 of title 2 give "1 2". A jump back from part 2 to part 1
          // counts as a new start.
          if (part == 1 && (title != lastTitle || lastPart != 1)) state.titleStarts.push_back(title);
        } else {
          // Zeroing both makes a title that is played again after a menu count as a new start.
          title = part = 0;
        }
        lastTitle = title;
        lastPart = part;
        if (stopInTitle && CurrentDomain(nav_) == DvdDomain::Title) {
          Capture(state);
          state.ok = true;
          return state;
        }
        break;
      }
      case DVDNAV_STILL_FRAME: {
        auto* still = reinterpret_cast<dvdnav_still_event_t*>(buffer);
        // Length 0xff is a still without end, where a player waits for the viewer. Before any
        // navigation packet there is no page to report, so such a still is skipped below like a
        // timed one.
        if (still->length == 0xff && navSeen) {
          Capture(state);
          if (state.buttonCount > 0 || !stopInTitle) {
            state.ok = true;
            return state;
          }
          state.error = "endless still without buttons";
          return state;
        }
        state.stillFrames += 1;
        state.log.push_back("still " + std::to_string(still->length));
        dvdnav_still_skip(nav_);
        break;
      }
      // libdvdnav repeats this event until the wait is skipped, which would use up the budget.
      case DVDNAV_WAIT: dvdnav_wait_skip(nav_); break;
      case DVDNAV_VTS_CHANGE: {
        auto* change = reinterpret_cast<dvdnav_vts_change_event_t*>(buffer);
        vts_ = change->new_vtsN;
        state.log.push_back("vts " + std::to_string(change->new_vtsN) + " domain " +
                            std::to_string(change->new_domain));
        break;
      }
      case DVDNAV_CELL_CHANGE: state.cellChanges += 1; break;
      case DVDNAV_STOP:
        Capture(state);
        state.stopped = true;
        state.error = "playback stopped";
        return state;
      default: break;
    }
  }
  Capture(state);
  state.error = "nothing settled within the block budget";
  return state;
}

// The button is looked up in the current navigation packet, so playback must first rest on the
// page that has it. If activation fails, the state holds only the error, with no position.
DvdState DvdPlayer::Press(int button, bool stopInTitle, int blockBudget) {
  pci_t* pci = dvdnav_get_current_nav_pci(nav_);
  if (!pci || dvdnav_button_select_and_activate(nav_, pci, button) != DVDNAV_STATUS_OK) {
    DvdState state;
    state.error = "button " + std::to_string(button) + " cannot be activated";
    return state;
  }
  return RunFrom(true, stopInTitle, blockBudget);
}

// Returns the button highlighted after the move, or 0 for an unknown direction or when there is no
// navigation packet.
int DvdPlayer::Move(char direction) {
  pci_t* pci = dvdnav_get_current_nav_pci(nav_);
  if (!pci) return 0;
  switch (direction) {
    case 'u': dvdnav_upper_button_select(nav_, pci); break;
    case 'd': dvdnav_lower_button_select(nav_, pci); break;
    case 'l': dvdnav_left_button_select(nav_, pci); break;
    case 'r': dvdnav_right_button_select(nav_, pci); break;
    default: return 0;
  }
  int32_t button = 0;
  dvdnav_get_current_highlight(nav_, &button);
  return button;
}

PressLanding PressInChild(const std::string& folder, const std::vector<int>& path, int button, int milliseconds) {
  return RunInChild<PressLanding>(
      [&] {
        PressLanding r;
        DvdPlayer player;
        std::string error;
        const bool ok = player.Open(folder, &error);
        DvdState s = player.Run();
        // Once a step fails, its state is kept and the remaining presses are skipped. The early
        // return below then leaves the landing at its defaults, including the "before" fields.
        for (int b : path) s = ok && s.ok ? player.Press(b) : s;
        if (!ok || !s.ok) return r;
        r.domainBefore = s.domain;
        r.vtsBefore = s.vts;
        r.navSectorBefore = s.navSector;
        s = player.Press(button);
        // A spent budget or a libdvdnav error sets neither ok nor stopped and so becomes Fails.
        // This function itself assigns no other endings than these three.
        r.ending = s.ok ? Ending::Rests : s.stopped ? Ending::Stops : Ending::Fails;
        r.domain = s.domain;
        r.vts = s.vts;
        r.title = s.title;
        r.part = s.part;
        r.buttons = s.buttonCount;
        r.navSector = s.navSector;
        return r;
      },
      milliseconds);
}

std::string DescribeLanding(const PressLanding& r) {
  return std::string(EndingName(r.ending)) + " in " + DomainName(r.domain) + " vts " + std::to_string(r.vts) +
         " title " + std::to_string(r.title) + " part " + std::to_string(r.part) + " buttons " +
         std::to_string(r.buttons) + " nav " + std::to_string(r.navSector) + " (pressed in " +
         DomainName(r.domainBefore) + " vts " + std::to_string(r.vtsBefore) + " nav " +
         std::to_string(r.navSectorBefore) + ")";
}

}  // namespace brambling::test

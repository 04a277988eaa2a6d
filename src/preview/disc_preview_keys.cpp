// The remote and the pointer: keys and clicks act on the button table of
// the NAV pack in view, through libdvdnav, as a player's remote does.
#include <string>

#include "playback/command_text.h"
#include "preview/disc_machine.h"
#include "preview/disc_preview.h"

namespace brambling {

KeyOutcome DiscPreview::Activate(int button) {
  KeyOutcome outcome;
  dvdnav_t* nav = machine_->nav;
  pci_t* pci = dvdnav_get_current_nav_pci(nav);
  if (button < 1 || button > static_cast<int>(state_.buttons.size()) || !pci) {
    if (inStill_ && pci && dvdnav_button_activate(nav, pci) == DVDNAV_STATUS_OK) {
      inStill_ = false;
      state_.still = 0;
      outcome.accepted = true;
      outcome.text = "still ended";
    } else {
      outcome.text = "no button to activate";
    }
    return outcome;
  }
  const std::array<uint8_t, 8> command = state_.buttons[static_cast<std::size_t>(button) - 1].command;
  if (dvdnav_button_select(nav, pci, button) != DVDNAV_STATUS_OK) {
    outcome.text = "button " + std::to_string(button) + " cannot be selected: " + dvdnav_err_to_string(nav);
    return outcome;
  }
  // The activated colours of this button; a jump resets the machine's
  // highlight register, so the area is taken before the command runs.
  state_.highlight = HighlightKind::Activated;
  UpdateHighlight();
  if (dvdnav_button_activate(nav, pci) != DVDNAV_STATUS_OK) {
    state_.highlight = HighlightKind::Selected;
    UpdateHighlight();
    outcome.text = "button " + std::to_string(button) + " cannot be activated: " + dvdnav_err_to_string(nav);
    return outcome;
  }
  outcome.accepted = outcome.activated = true;
  outcome.button = button;
  outcome.command = command;
  outcome.text =
      "button " + std::to_string(button) + ": " + DescribeNavCommand(command) + " (" + NavCommandHex(command) + ")";
  return outcome;
}

KeyOutcome DiscPreview::Press(RemoteKey key) {
  KeyOutcome outcome;
  if (stopped_ || !machine_->failure.empty()) {
    outcome.text = "playback has ended";
    return outcome;
  }
  dvdnav_t* nav = machine_->nav;
  const user_ops_t prohibited = dvdnav_get_restrictions(nav);
  auto refuse = [&](const char* what) {
    outcome.text = std::string(what) + " is prohibited here by the disc";
    return outcome;
  };
  switch (key) {
    case RemoteKey::Up:
    case RemoteKey::Down:
    case RemoteKey::Left:
    case RemoteKey::Right: {
      pci_t* pci = dvdnav_get_current_nav_pci(nav);
      if (!pci || state_.buttons.empty() || state_.selectedButton == 0) {
        outcome.text = "no buttons here";
        return outcome;
      }
      if (prohibited.button_select_or_activate) return refuse("button selection");
      const int before = state_.selectedButton;
      const dvdnav_status_t status = key == RemoteKey::Up     ? dvdnav_upper_button_select(nav, pci)
                                     : key == RemoteKey::Down ? dvdnav_lower_button_select(nav, pci)
                                     : key == RemoteKey::Left ? dvdnav_left_button_select(nav, pci)
                                                              : dvdnav_right_button_select(nav, pci);
      state_.highlight = HighlightKind::Selected;
      UpdateHighlight();
      outcome.accepted = status == DVDNAV_STATUS_OK;
      outcome.button = state_.selectedButton;
      const PreviewButton* selected =
          outcome.button ? &state_.buttons[static_cast<std::size_t>(outcome.button) - 1] : nullptr;
      if (outcome.accepted && selected && selected->autoAction && outcome.button != before) {
        state_.highlight = HighlightKind::Activated;
        UpdateHighlight();
        outcome.activated = true;
        outcome.command = selected->command;
        outcome.text = "button " + std::to_string(outcome.button) +
                       " (auto action): " + DescribeNavCommand(selected->command) + " (" +
                       NavCommandHex(selected->command) + ")";
      } else if (outcome.button == before) {
        outcome.text = "button " + std::to_string(before) + " stays selected";
      } else {
        outcome.text = "button " + std::to_string(outcome.button) + " selected";
      }
      return outcome;
    }
    case RemoteKey::Enter:
      if (prohibited.button_select_or_activate && !state_.buttons.empty()) return refuse("button activation");
      return Activate(state_.selectedButton);
    case RemoteKey::Menu:
    case RemoteKey::TitleMenu: {
      const bool root = key == RemoteKey::Menu;
      if (root ? prohibited.root_menu_call : prohibited.title_menu_call)
        return refuse(root ? "the menu" : "the title menu");
      if (root && dvdnav_menu_call(nav, DVD_MENU_Root) == DVDNAV_STATUS_OK) {
        outcome.text = "root menu called";
      } else if (dvdnav_menu_call(nav, DVD_MENU_Title) == DVDNAV_STATUS_OK) {
        outcome.text = "title menu called";
      } else {
        outcome.text = std::string("no menu to call: ") + dvdnav_err_to_string(nav);
        return outcome;
      }
      outcome.accepted = true;
      return outcome;
    }
    case RemoteKey::NextChapter:
    case RemoteKey::PreviousChapter: {
      const bool next = key == RemoteKey::NextChapter;
      if (next ? prohibited.next_pg_search : prohibited.prev_or_top_pg_search)
        return refuse(next ? "the next chapter" : "the previous chapter");
      const dvdnav_status_t status = next ? dvdnav_next_pg_search(nav) : dvdnav_prev_pg_search(nav);
      outcome.accepted = status == DVDNAV_STATUS_OK;
      outcome.text = outcome.accepted ? (next ? "next chapter" : "previous chapter")
                                      : std::string(next ? "no next chapter" : "no previous chapter");
      return outcome;
    }
    case RemoteKey::Stop:
      if (prohibited.stop) return refuse("stop");
      dvdnav_stop(nav);
      outcome.accepted = true;
      outcome.text = "stop";
      return outcome;
  }
  return outcome;
}

KeyOutcome DiscPreview::PointAt(int x, int y) {
  KeyOutcome outcome;
  pci_t* pci = stopped_ ? nullptr : dvdnav_get_current_nav_pci(machine_->nav);
  if (!pci || state_.buttons.empty()) {
    outcome.text = "no buttons here";
    return outcome;
  }
  const int before = state_.selectedButton;
  if (dvdnav_mouse_select(machine_->nav, pci, x, y) != DVDNAV_STATUS_OK) {
    outcome.text = "no button at " + std::to_string(x) + "," + std::to_string(y);
    return outcome;
  }
  state_.highlight = HighlightKind::Selected;
  UpdateHighlight();
  outcome.accepted = true;
  outcome.button = state_.selectedButton;
  outcome.text =
      "button " + std::to_string(outcome.button) + (outcome.button == before ? " stays selected" : " selected");
  return outcome;
}

KeyOutcome DiscPreview::ClickAt(int x, int y) {
  if (!stopped_ && dvdnav_get_restrictions(machine_->nav).button_select_or_activate) {
    KeyOutcome refused;
    refused.text = "button activation is prohibited here by the disc";
    return refused;
  }
  KeyOutcome pointed = PointAt(x, y);
  if (!pointed.accepted) return pointed;
  return Activate(pointed.button);
}

}  // namespace brambling

#include "playback/command_text.h"

#include <cstdio>

namespace brambling {

namespace {

std::string Number(int n) { return std::to_string(n); }

const char* MenuName(int id) {
  switch (id) {
    case 2: return "title menu";
    case 3: return "root menu";
    case 4: return "subpicture menu";
    case 5: return "audio menu";
    case 6: return "angle menu";
    case 7: return "chapter menu";
    default: return nullptr;
  }
}

std::string Menu(int id) {
  const char* name = MenuName(id);
  return name ? std::string(name) : "menu " + Number(id);
}

// Jumps between domains and titles (command group 1 with bit 4 set).
std::string JumpText(const std::array<uint8_t, 8>& c) {
  const int title = c[5] & 0x7F;
  switch (c[1] & 0x0F) {
    case 1: return "Exit";
    case 2: return "JumpTT " + Number(title);
    case 3: return "JumpVTS_TT " + Number(title);
    case 5: return "JumpVTS_PTT " + Number(title) + ":" + Number(((c[2] & 0x03) << 8) | c[3]);
    case 6:
    case 8: {
      const std::string name = (c[1] & 0x0F) == 6 ? "JumpSS" : "CallSS";
      const std::string resume = (c[1] & 0x0F) == 8 ? ", resume cell " + Number(c[4]) : "";
      switch (c[5] >> 6) {
        case 0: return name + " FP" + (resume.empty() ? "" : " (" + resume.substr(2) + ")");
        case 1: return name + " VMGM (" + Menu(c[5] & 0x0F) + resume + ")";
        case 2:
          if ((c[1] & 0x0F) == 6)
            return name + " VTSM (vts " + Number(c[4]) + ", title " + Number(c[3]) + ", " + Menu(c[5] & 0x0F) + ")";
          return name + " VTSM (" + Menu(c[5] & 0x0F) + resume + ")";
        default: return name + " VMGM (pgc " + Number(((c[2] & 0x7F) << 8) | c[3]) + resume + ")";
      }
    }
    default: return "Jump";
  }
}

const char* LinkSubsetName(int code) {
  switch (code) {
    case 0: return "LinkNoLink";
    case 1: return "LinkTopC";
    case 2: return "LinkNextC";
    case 3: return "LinkPrevC";
    case 5: return "LinkTopPG";
    case 6: return "LinkNextPG";
    case 7: return "LinkPrevPG";
    case 9: return "LinkTopPGC";
    case 10: return "LinkNextPGC";
    case 11: return "LinkPrevPGC";
    case 12: return "LinkGoUpPGC";
    case 13: return "LinkTailPGC";
    case 16: return "RSM";
    default: return nullptr;
  }
}

// Links within the domain (command group 1 without bit 4).
std::string LinkText(const std::array<uint8_t, 8>& c) {
  const int button = c[6] >> 2;
  const std::string withButton = button ? " (button " + Number(button) + ")" : "";
  switch (c[1] & 0x0F) {
    case 0: return "NOP";
    case 1: {
      const char* name = LinkSubsetName(c[7] & 0x1F);
      return (name ? std::string(name) : "Link") + withButton;
    }
    case 4: return "LinkPGCN " + Number(((c[6] & 0x7F) << 8) | c[7]);
    case 5: return "LinkPTTN " + Number(((c[6] & 0x03) << 8) | c[7]) + withButton;
    case 6: return "LinkPGN " + Number(c[7] & 0x7F) + withButton;
    case 7: return "LinkCN " + Number(c[7]) + withButton;
    default: return "Link";
  }
}

std::string SetSystemText(const std::array<uint8_t, 8>& c) {
  switch (c[1] & 0x0F) {
    case 1: return "SetSTN";
    case 2: return "SetNVTMR";
    case 3: return "SetGPRMMD";
    case 4: return "SetAMXMD";
    case 6: return "SetHL_BTNN";
    default: return "SetSystem";
  }
}

}  // namespace

std::string NavCommandHex(const std::array<uint8_t, 8>& command) {
  std::string text;
  char byte[4];
  for (std::size_t i = 0; i < command.size(); ++i) {
    std::snprintf(byte, sizeof byte, i ? " %02X" : "%02X", command[i]);
    text += byte;
  }
  return text;
}

std::string DescribeNavCommand(const std::array<uint8_t, 8>& c) {
  switch (c[0] >> 5) {
    case 0:
      switch (c[1] & 0x0F) {
        case 0: return "NOP";
        case 1: return "Goto " + Number(c[7]);
        case 2: return "Break";
        case 3: return "SetTmpPML";
        default: return "NOP";
      }
    case 1: return (c[0] & 0x10) ? JumpText(c) : LinkText(c);
    case 2: return SetSystemText(c);
    case 3: return "Set GPRM";
    default: return "Set and link";
  }
}

}  // namespace brambling

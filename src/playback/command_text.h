// The 8 bytes of a DVD-Video navigation command in words, for the status
// of a preview: "JumpSS VTSM (vts 1, title 1, root menu)", "LinkPGCN 3",
// "JumpTT 2". Commands without a jump, link or call are named by their
// group ("SetSTN", "Set GPRM", "NOP"); the bytes are shown beside them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace brambling {

std::string DescribeNavCommand(const std::array<uint8_t, 8>& command);
// "30 06 00 01 01 83 00 00"
std::string NavCommandHex(const std::array<uint8_t, 8>& command);

}  // namespace brambling

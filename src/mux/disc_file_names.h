// The names of the files in a VIDEO_TS folder, made in one place: the
// video manager's VIDEO_TS.IFO, .BUP and .VOB (its menus), and for title
// set n (1..99) VTS_nn_0.IFO, .BUP and .VOB (its menus) and VTS_nn_m.VOB,
// m = 1..9, the parts of its title.
#pragma once

#include <string>
#include <string_view>

namespace brambling {

// A title's VOB data is at most nine files, VTS_nn_1.VOB .. VTS_nn_9.VOB.
inline constexpr int kMaxTitleVobFiles = 9;

// "VIDEO_TS.<extension>".
std::string VideoManagerFileName(std::string_view extension);
// "VTS_<titleSetNumber, two digits>_<part>.<extension>"; part 0 for the
// information files and the menus, 1..9 for the title.
std::string TitleSetFileName(int titleSetNumber, int part, std::string_view extension);

// Title VOB vobFileNumber of title set index titleSetIndex (0-based) in
// outputFolderDos, a trailing backslash added when missing.
std::string TitleVobFileName(std::string_view outputFolderDos, int titleSetIndex, int vobFileNumber);

}  // namespace brambling

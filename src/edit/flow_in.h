// Pouring the lines of a text file into item names: into the labels of one
// picture group, into one label joined with "//", or into the menu buttons
// along or across their arrangement. The file may be CP932 or UTF-8; lines
// are read as a 512-byte line buffer reads them: at most 511 bytes at a
// time (a longer line goes on in the next read), the line break removed,
// and a lead byte left without its second byte dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/project.h"
#include "platform/host_paths.h"

namespace brambling {

class FlowInReader {
 public:
  // text: CP932, CR LF already read as LF.
  explicit FlowInReader(std::string text) : text_(std::move(text)) {}
  // Up to capacity - 1 bytes, through the next LF if it comes first, as
  // they stand; nullopt at the end of the file.
  std::optional<std::string> ReadRaw(std::size_t capacity);
  // One item's line: ReadRaw(512) without its LF and without a lone lead
  // byte at its end.
  std::optional<std::string> ReadItemLine();

 private:
  std::string text_;
  std::size_t at_ = 0;
};

// The file's text in CP932 with CR LF read as LF; nullopt when it cannot be
// opened.
std::optional<std::string> LoadFlowInText(const DriveMap& drives, std::string_view dosPath);
std::string FlowInOpenFailureText(std::string_view dosPath);

// Whether text ends in a lead byte whose second byte is missing.
bool EndsInLoneLeadByte(std::string_view text);

// Empties the labels whose picture flag equals picture, then gives them one
// line each in index order until the file ends.
void FlowInLabelGroup(Project& project, int page, bool picture, std::string text);
// Every line into one label, each after "//" but the first: the text ends in
// "//" when the file ends, stops before a line once it holds 508 bytes, and
// is cut at 511.
void FlowInOneLabel(Project& project, int page, int label, std::string text);
// Empties every menu-button name; then line i goes to button i when the
// direction is the arrangement, else to (i mod C) x L + i / C with L the
// items per line and C the lines; N lines at most are read, a line whose
// button does not exist is dropped.
void FlowInMenuButtons(Project& project, int page, bool horizontalDirection, std::string text);

}  // namespace brambling

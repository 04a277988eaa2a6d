#include "edit/flow_in.h"

#include <cstring>

#include "base/sjis.h"
#include "edit/edit_messages.h"
#include "edit/picture_labels.h"
#include "model/item_boxes.h"
#include "platform/host_files.h"

namespace brambling {

namespace {

constexpr std::size_t kLineBuffer = kTextSize;  // 512
constexpr std::size_t kTextLimit = kTextSize - 1;

void StripLineBreak(std::string& line) {
  if (!line.empty() && line.back() == '\n') line.pop_back();
}

void DropLoneLeadByte(std::string& text) {
  if (EndsInLoneLeadByte(text)) text.pop_back();
}

void StoreText(Project& project, int slot, std::string_view text) {
  text = text.substr(0, kTextLimit);
  std::memcpy(project.slotText[slot], text.data(), text.size());
  project.slotText[slot][text.size()] = '\0';
}

std::string WithLineFeeds(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

std::optional<std::string> FlowInReader::ReadRaw(std::size_t capacity) {
  if (at_ >= text_.size() || capacity < 2) return std::nullopt;
  const std::size_t limit = std::min(capacity - 1, text_.size() - at_);
  std::size_t n = 0;
  while (n < limit) {
    if (text_[at_ + n++] == '\n') break;
  }
  std::string line = text_.substr(at_, n);
  at_ += n;
  return line;
}

std::optional<std::string> FlowInReader::ReadItemLine() {
  std::optional<std::string> line = ReadRaw(kLineBuffer);
  if (!line) return std::nullopt;
  StripLineBreak(*line);
  DropLoneLeadByte(*line);
  return line;
}

bool EndsInLoneLeadByte(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsSjisLeadByte(static_cast<unsigned char>(text[i]))) {
      if (i + 1 == text.size()) return true;
      i += 2;
    } else {
      ++i;
    }
  }
  return false;
}

std::optional<std::string> LoadFlowInText(const DriveMap& drives, std::string_view dosPath) {
  std::optional<std::string> host = drives.ToHost(dosPath);
  if (!host || !DosFileExists(drives, dosPath)) return std::nullopt;
  std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(*host);
  if (!bytes) return std::nullopt;
  std::string_view raw(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return WithLineFeeds(PersonTextToCp932(raw));
}

std::string FlowInOpenFailureText(std::string_view dosPath) {
  return kFlowInCannotOpenText + Cp932ToUtf8Lossy(dosPath);
}

void FlowInLabelGroup(Project& project, int page, bool picture, std::string text) {
  const MenuPage& p = project.pages[page];
  const int count = LabelCountOf(p);
  for (int i = 0; i < count; ++i)
    if (LabelUsesPicture(p, i) == picture) project.slotText[LabelSlot(project, page, i)][0] = '\0';
  FlowInReader reader(std::move(text));
  for (int i = 0; i < count; ++i) {
    if (LabelUsesPicture(p, i) != picture) continue;
    std::optional<std::string> line = reader.ReadItemLine();
    if (!line) break;
    StoreText(project, LabelSlot(project, page, i), *line);
  }
}

void FlowInOneLabel(Project& project, int page, int label, std::string text) {
  const int slot = LabelSlot(project, page, label);
  FlowInReader reader(std::move(text));
  std::string joined;
  for (bool first = true;; first = false) {
    if (!first) {
      if (joined.size() >= 508) break;
      joined += "//";
    }
    std::optional<std::string> line = reader.ReadRaw(kLineBuffer - joined.size());
    if (!line) break;
    StripLineBreak(*line);
    joined += *line;
    if (joined.size() >= kTextLimit) {
      joined.resize(kTextLimit);
      break;
    }
  }
  DropLoneLeadByte(joined);
  StoreText(project, slot, joined);
}

void FlowInMenuButtons(Project& project, int page, bool horizontalDirection, std::string text) {
  const MenuPage& p = project.pages[page];
  const int n = MenuButtonCountOf(p);
  for (int i = 0; i < n; ++i) project.slotText[MenuButtonSlot(project, page, i)][0] = '\0';
  const bool along = horizontalDirection == MenuGridHorizontal(p);
  const int l = MenuGridLineLength(p);
  const int lines = (n + l - 1) / l;
  FlowInReader reader(std::move(text));
  for (int i = 0; i < n; ++i) {
    std::optional<std::string> line = reader.ReadItemLine();
    if (!line) break;
    const int button = along ? i : (i % lines) * l + i / lines;
    if (button < n) StoreText(project, MenuButtonSlot(project, page, button), *line);
  }
}

}  // namespace brambling

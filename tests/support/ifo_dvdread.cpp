/*
 * Opens a disc folder with libdvdread and gathers what the library logs. The object passes itself
 * as the logger's private pointer, so Log, which has to be static, can reach the message list.
 * Handles from Ifo belong to the object and must not be used after it is gone.
 */
#include "support/ifo_dvdread.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace brambling::test {

DvdReadFolder::DvdReadFolder(const std::string& folder) {
  static const dvd_logger_cb logger = {&DvdReadFolder::Log};
  dvd_ = DVDOpen2(this, &logger, folder.c_str());
  // Opening only reports that no CSS library is there; what counts is what
  // the IFO readers say.
  messages_.clear();
}

DvdReadFolder::~DvdReadFolder() {
  // The handles go before the reader they were opened from.
  for (ifo_handle_t* ifo : ifos_) ifoClose(ifo);
  if (dvd_) DVDClose(dvd_);
}

ifo_handle_t* DvdReadFolder::Ifo(int title) {
  if (!dvd_) return nullptr;
  ifo_handle_t* ifo = ifoOpen(dvd_, title);
  if (ifo) ifos_.push_back(ifo);
  return ifo;
}

void DvdReadFolder::Log(void* self, dvd_logger_level_t, const char* format, va_list args) {
  // Longer messages are cut to 1023 characters and still recorded.
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  static_cast<DvdReadFolder*>(self)->messages_.push_back(text);
}

std::array<uint8_t, 8> CommandOf(const vm_cmd_t& command) {
  std::array<uint8_t, 8> bytes;
  std::memcpy(bytes.data(), command.bytes, 8);
  return bytes;
}

std::vector<std::array<uint8_t, 8>> CommandsOf(const vm_cmd_t* commands, int count) {
  std::vector<std::array<uint8_t, 8>> bytes;
  for (int i = 0; i < count; ++i) bytes.push_back(CommandOf(commands[i]));
  return bytes;
}

std::array<uint8_t, 4> TimeOf(const dvd_time_t& time) { return {time.hour, time.minute, time.second, time.frame_u}; }

}  // namespace brambling::test

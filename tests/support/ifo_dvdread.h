// libdvdread on a built folder, keeping every message it logs (its
// consistency checks among them) so a test can require that there are none.
#pragma once

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brambling::test {

class DvdReadFolder {
 public:
  explicit DvdReadFolder(const std::string& folder);
  ~DvdReadFolder();
  DvdReadFolder(const DvdReadFolder&) = delete;
  DvdReadFolder& operator=(const DvdReadFolder&) = delete;

  bool opened() const { return dvd_ != nullptr; }
  // ifoOpen(dvd, title): 0 the VMG, n VTS n; closed with this object.
  ifo_handle_t* Ifo(int title);
  // Everything logged since the folder was opened.
  const std::vector<std::string>& messages() const { return messages_; }

 private:
  static void Log(void* self, dvd_logger_level_t level, const char* format, va_list args);
  dvd_reader_t* dvd_ = nullptr;
  std::vector<ifo_handle_t*> ifos_;
  std::vector<std::string> messages_;
};

std::array<uint8_t, 8> CommandOf(const vm_cmd_t& command);
std::vector<std::array<uint8_t, 8>> CommandsOf(const vm_cmd_t* commands, int count);
std::array<uint8_t, 4> TimeOf(const dvd_time_t& time);

}  // namespace brambling::test

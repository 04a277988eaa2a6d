// Shared pieces of the fuzz targets: a scratch folder in memory-backed
// storage, a host context over it, a message sink that answers Yes, and
// the Qt GUI application the text rasteriser needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/message_sink.h"
#include "platform/host_paths.h"

namespace brambling::fuzz {

// A folder of this process (under /dev/shm when it exists), made once.
const std::string& ScratchFolder();
// Writes bytes to ScratchFolder() + name; returns the host path.
std::string WriteScratchFile(std::string_view name, const uint8_t* data, std::size_t size);
// A host context whose program directory is the scratch folder.
const HostContext& ScratchHost();
// Keeps the JPEG module mapped for the life of the process: its coverage
// counters are registered with libFuzzer when it is first loaded, and a
// build's unloading it must not unmap them.
void PinJpegModule(const char* hostPath);
// The offscreen Qt application, made once.
void EnsureGui();

class YesMessageSink : public MessageSink {
 public:
  MessageAnswer Show(const std::string&, MessageIcon, const std::string&, MessageButtons buttons) override {
    return buttons == MessageButtons::YesNo ? MessageAnswer::Yes : MessageAnswer::Ok;
  }
};

// Reads little-endian integers off the front of a fuzz input.
class InputCursor {
 public:
  InputCursor(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return position_ >= size_; }
  std::size_t left() const { return size_ - position_; }
  uint32_t Take(int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes && position_ < size_; ++i) value |= uint32_t{data_[position_++]} << (8 * i);
    return value;
  }
  const uint8_t* rest() const { return data_ + position_; }
  void Skip(std::size_t n) { position_ = n > left() ? size_ : position_ + n; }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

}  // namespace brambling::fuzz

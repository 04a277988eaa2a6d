// The buffered writer: one checked write to the file per buffer.
#include "platform/host_files.h"

#include <cstdint>

namespace brambling {

HostFileWriter::~HostFileWriter() {
  if (!closed_) Flush();
}

bool HostFileWriter::PassOn(const uint8_t* data, std::size_t size) {
  if (failed_) return false;
  std::size_t written = 0;
  const bool whole = file_.Write(data, size, written);
  stored_ += written;
  failed_ = !whole;
  return whole;
}

bool HostFileWriter::Write(const void* data, std::size_t size) {
  if (failed_ || closed_) return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  if (buffer_.size() + size > kBufferSize && !Flush()) return false;
  if (size >= kBufferSize) return PassOn(bytes, size);
  if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return true;
}

bool HostFileWriter::Flush() {
  if (buffer_.empty()) return !failed_;
  const bool passed = PassOn(buffer_.data(), buffer_.size());
  buffer_.clear();
  return passed;
}

bool HostFileWriter::Close() {
  if (closed_) return !failed_;
  const bool flushed = Flush();
  closed_ = true;
  const bool closed = file_.Close();
  return flushed && closed && !failed_;
}

}  // namespace brambling

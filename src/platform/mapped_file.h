// A whole file mapped read-only into memory: the multiplexer reads a
// film's elementary streams (gigabytes) without holding them in its own
// memory; the pages come from the file as they are read and leave again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace brambling {

class MappedFile {
 public:
  // nullopt when the file cannot be opened or mapped (reason in errorText).
  static std::optional<MappedFile> Open(const std::string& hostPath, std::string& errorText);
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::span<const uint8_t> bytes() const { return {data_, size_}; }

 private:
  MappedFile(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  void Release();
  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace brambling

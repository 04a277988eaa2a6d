// A whole file mapped read-only into memory: the multiplexer reads a
// film's elementary streams (gigabytes) without holding them in its own
// memory. Pages come from the file as they are read; a mapped page stays in
// the process's resident set until it is released, so a reader going from
// start to end releases what lies behind it (ReleaseBefore) and holds a
// bounded window however long the file.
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

  // The reading has passed offset: the whole pages more than kReleaseStep
  // bytes before it leave the process's memory (they stay in the file and
  // come back if read again, so the bytes never change). Released in steps
  // of at least kReleaseStep, so between two calls at most twice that stays
  // mapped behind the reading. An offset behind the last one does nothing.
  void ReleaseBefore(std::size_t offset) const;
  // All pages leave the process's memory, and ReleaseBefore counts from the
  // start again: for a second reading from the start.
  void ReleaseAll() const;
  // Bytes from the start that have been released.
  std::size_t releasedBytes() const { return released_; }

  static constexpr std::size_t kReleaseStep = std::size_t{8} << 20;

 private:
  MappedFile(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  void Release();
  const uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  mutable std::size_t released_ = 0;  // whole pages; what bytes() shows is unchanged by it
};

}  // namespace brambling

// The files a title's streams are written to: every write checked, a
// failure the program's message with the path and the system's reason.
//
// VideoEsFile keeps the rule that every GOP of the MPEG-2 stream opens with
// a sequence header: a GOP header that arrives without one gets the last
// sequence header (with its extensions) written before it.
// Ac3File keeps the size of every frame, so the stream can be cut at a frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace brambling::film_codec {

class ByteFile {
 public:
  explicit ByteFile(std::string path);
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;
  void Write(const uint8_t* data, size_t size);
  void Close();
  const std::string& path() const { return path_; }
  int64_t size() const { return size_; }  // bytes written

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
  int64_t size_ = 0;
};

class VideoEsFile {
 public:
  explicit VideoEsFile(std::string path) : file_(std::move(path)) {}
  // One coded picture as the encoder hands it over.
  void Write(const uint8_t* data, size_t size);
  // The same with its start codes already found (StartCodeOffsets).
  void Write(const uint8_t* data, size_t size, const std::vector<size_t>& codes);
  void Close() { file_.Close(); }
  int64_t pictures() const { return pictures_; }
  int64_t gops() const { return gops_; }
  int64_t insertedSequenceHeaders() const { return inserted_; }
  // Where each GOP header was written (byte offsets in the file).
  const std::vector<int64_t>& gopOffsets() const { return gopOffsets_; }

 private:
  ByteFile file_;
  std::vector<uint8_t> sequenceHeader_;  // the last one, up to its GOP header
  std::vector<int64_t> gopOffsets_;
  int64_t pictures_ = 0;
  int64_t gops_ = 0;
  int64_t inserted_ = 0;
};

class Ac3File {
 public:
  explicit Ac3File(std::string path) : file_(std::move(path)) {}
  void WriteFrame(const uint8_t* data, size_t size);
  int64_t frames() const { return static_cast<int64_t>(frameEnds_.size()); }
  // Closes the file with only its first `frames` frames.
  void CloseAt(int64_t frames);

 private:
  ByteFile file_;
  std::vector<int64_t> frameEnds_;
};

// Offsets of the start codes (00 00 01 xx) in data: the offset of the first 00.
std::vector<size_t> StartCodeOffsets(const uint8_t* data, size_t size);

// The bit rate in bits per second of an AC-3 frame at 48 kHz that is whole
// and valid (sync word, 48 kHz, AC-3 rather than E-AC-3, its size as its
// header says); 0 otherwise.
int Ac3FrameBitRate(const uint8_t* data, size_t size);

}  // namespace brambling::film_codec

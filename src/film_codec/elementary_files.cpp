#include "film_codec/elementary_files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "base/mpeg2_video_codes.h"
#include "film_codec/film_failure.h"

namespace brambling::film_codec {

namespace {

[[noreturn]] void WriteFailed(const std::string& path, int error) {
  throw FilmFailure(kCannotWriteOutput, path + ": " + std::strerror(error));
}

}  // namespace

std::vector<size_t> StartCodeOffsets(const uint8_t* data, size_t size) {
  std::vector<size_t> offsets;
  // Each 01 found is a start code when two zeros stand before it and a byte after.
  size_t i = 2;
  while (i + 1 < size) {
    const void* hit = std::memchr(data + i, 0x01, size - 1 - i);
    if (!hit) break;
    const size_t one = static_cast<size_t>(static_cast<const uint8_t*>(hit) - data);
    if (data[one - 1] == 0 && data[one - 2] == 0) {
      offsets.push_back(one - 2);
      i = one + 3;
    } else {
      i = one + 1;
    }
  }
  return offsets;
}

ByteFile::ByteFile(std::string path) : path_(std::move(path)) {
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) WriteFailed(path_, errno);
}

ByteFile::~ByteFile() {
  if (file_) std::fclose(file_);
}

void ByteFile::Write(const uint8_t* data, size_t size) {
  if (!file_) WriteFailed(path_, EBADF);
  if (size > 0 && std::fwrite(data, 1, size, file_) != size) WriteFailed(path_, errno ? errno : EIO);
  size_ += static_cast<int64_t>(size);
}

void ByteFile::Close() {
  if (!file_) return;
  std::FILE* file = file_;
  file_ = nullptr;
  const bool flushed = std::fflush(file) == 0;
  const int flushError = errno;
  if (std::fclose(file) != 0 || !flushed) WriteFailed(path_, flushed ? errno : flushError);
}

void VideoEsFile::Write(const uint8_t* data, size_t size) { Write(data, size, StartCodeOffsets(data, size)); }

void VideoEsFile::Write(const uint8_t* data, size_t size, const std::vector<size_t>& codes) {
  size_t written = 0;
  bool sequenceHeaderSeen = false;
  for (size_t k = 0; k < codes.size(); ++k) {
    const uint8_t code = data[codes[k] + 3];
    if (code == kPictureStartCode) ++pictures_;
    if (code == kSequenceHeaderCode) {
      sequenceHeaderSeen = true;
      // The header with its extensions runs to the GOP header (or picture).
      size_t end = size;
      for (size_t j = k + 1; j < codes.size(); ++j) {
        const uint8_t next = data[codes[j] + 3];
        if (next == kGroupStartCode || next == kPictureStartCode) {
          end = codes[j];
          break;
        }
      }
      sequenceHeader_.assign(data + codes[k], data + end);
    }
    if (code == kGroupStartCode) {
      ++gops_;
      if (!sequenceHeaderSeen && !sequenceHeader_.empty()) {
        file_.Write(data + written, codes[k] - written);
        file_.Write(sequenceHeader_.data(), sequenceHeader_.size());
        written = codes[k];
        ++inserted_;
      }
      gopOffsets_.push_back(file_.size() + static_cast<int64_t>(codes[k] - written));
      sequenceHeaderSeen = false;
    }
  }
  file_.Write(data + written, size - written);
}

void Ac3File::WriteFrame(const uint8_t* data, size_t size) {
  file_.Write(data, size);
  frameEnds_.push_back((frameEnds_.empty() ? 0 : frameEnds_.back()) + static_cast<int64_t>(size));
}

void Ac3File::CloseAt(int64_t frames) {
  file_.Close();
  if (frames >= this->frames()) return;
  const int64_t bytes = frames <= 0 ? 0 : frameEnds_[static_cast<size_t>(frames - 1)];
  std::error_code error;
  std::filesystem::resize_file(file_.path(), static_cast<uintmax_t>(bytes), error);
  if (error) WriteFailed(file_.path(), error.value());
  frameEnds_.resize(static_cast<size_t>(std::max<int64_t>(frames, 0)));
}

int Ac3FrameBitRate(const uint8_t* data, size_t size) {
  static constexpr int kKbps[19] = {32,  40,  48,  56,  64,  80,  96,  112, 128, 160,
                                    192, 224, 256, 320, 384, 448, 512, 576, 640};
  if (size < 6 || data[0] != 0x0B || data[1] != 0x77) return 0;
  const int sampleRateCode = data[4] >> 6;
  const int frameSizeCode = data[4] & 0x3F;
  const int bitstreamId = data[5] >> 3;
  if (sampleRateCode != 0 || frameSizeCode >= 38 || bitstreamId > 8) return 0;
  const int kbps = kKbps[frameSizeCode / 2];
  // At 48 kHz a frame is two 16-bit words per kbit/s.
  if (size != static_cast<size_t>(kbps) * 4) return 0;
  return kbps * 1000;
}

}  // namespace brambling::film_codec

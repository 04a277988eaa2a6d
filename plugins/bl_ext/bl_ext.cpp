// JPEG conversion module: int JpegToBmp(const char* jpegPath, const char* bmpPath)
// decodes a JPEG with libjpeg(-turbo) and writes an uncompressed bottom-up
// BMP with the 40-byte information header: 24 bits for colour, 8 bits with a
// grey palette for greyscale. Returns 0 on success. A corrupt or truncated
// JPEG (libjpeg errors, and warnings about missing or damaged data) returns
// non-zero, and the BMP is
// written to a temporary file renamed into place only when complete, so a
// failure never leaves a half-written picture under the destination name.
// const char* JpegLastError() gives the reason of the last failure in this
// thread (libjpeg's message, or the system's), "" after a success.
//
// int JpegToRows(const char* jpegPath, const JpegRowSink* sink) is the same
// conversion handing the BMP's pixels to the caller row by row, top first,
// as 24-bit rows: one decoder serves both, so they cannot differ.
#include <setjmp.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/jpeg_module_abi.h"

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace {

thread_local char lastError[JMSG_LENGTH_MAX + 64] = "";

void SetLastError(const char* text) { std::snprintf(lastError, sizeof lastError, "%s", text); }

struct ErrorManager {
  jpeg_error_mgr base;
  jmp_buf jump;
};

// libjpeg's own words for the message that stopped the conversion.
void KeepMessage(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  SetLastError(text);
}

[[noreturn]] void OnError(j_common_ptr info) {
  KeepMessage(info);
  longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Level -1 is a warning. Those about missing or damaged image data
// (premature end, bad Huffman code, lost sync) make libjpeg go on with grey
// filler, which must not pass as converted. The others leave every pixel
// decoded and are common in camera files: stray bytes before a marker, an
// unknown JFIF revision or Adobe transform code, a bad ICC marker.
bool HarmlessWarning(int code) {
  return code == JWRN_EXTRANEOUS_DATA || code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC;
}

void OnMessage(j_common_ptr info, int level) {
  if (level < 0 && !HarmlessWarning(info->err->msg_code)) {
    KeepMessage(info);
    longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
  }
}

void OnOutputMessage(j_common_ptr) {}

void PutLe16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutLe32(uint8_t* p, uint32_t v) {
  PutLe16(p, v);
  PutLe16(p + 2, v >> 16);
}

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

bool WriteHeaders(std::FILE* out, uint32_t width, uint32_t height, uint32_t bitCount, uint32_t paletteEntries,
                  uint32_t pixelBytes) {
  const uint32_t offBits = kFileHeaderSize + kInfoHeaderSize + paletteEntries * 4;
  uint8_t h[kFileHeaderSize + kInfoHeaderSize] = {};
  h[0] = 'B';  // bfType
  h[1] = 'M';
  PutLe32(h + 2, offBits + pixelBytes);  // bfSize
  PutLe32(h + 6, 0);                     // bfReserved1, bfReserved2
  PutLe32(h + 10, offBits);              // bfOffBits
  PutLe32(h + 14, kInfoHeaderSize);      // biSize
  PutLe32(h + 18, width);                // biWidth
  PutLe32(h + 22, height);               // biHeight (positive: bottom-up)
  PutLe16(h + 26, 1);                    // biPlanes
  PutLe16(h + 28, bitCount);             // biBitCount
  PutLe32(h + 30, 0);                    // biCompression (BI_RGB)
  PutLe32(h + 34, pixelBytes);           // biSizeImage
  PutLe32(h + 38, 2835);                 // biXPelsPerMeter (72 dpi)
  PutLe32(h + 42, 2835);                 // biYPelsPerMeter
  PutLe32(h + 46, paletteEntries);       // biClrUsed
  PutLe32(h + 50, 0);                    // biClrImportant
  if (std::fwrite(h, 1, sizeof h, out) != sizeof h) return false;
  for (uint32_t i = 0; i < paletteEntries; ++i) {
    const uint8_t entry[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
    if (std::fwrite(entry, 1, 4, out) != 4) return false;
  }
  return true;
}

// A zeroed buffer of size bytes; false when there is no room (no exception
// may pass through the decoder's frames).
bool Allocate(std::vector<uint8_t>& buffer, std::size_t size) {
  try {
    buffer.assign(size, 0);
    return true;
  } catch (...) {
    return false;
  }
}

// Where the decoded rows go.
class RowOutput {
 public:
  // Once, before the first row; false stops the conversion.
  virtual bool Start(uint32_t width, uint32_t height, bool grey) = 0;
  // Row `line` from the top: width grey levels, or width x 3 bytes blue,
  // green, red. false stops the conversion.
  virtual bool Put(uint32_t line, const uint8_t* pixels) = 0;

 protected:
  ~RowOutput() = default;
};

// Decodes in into out; 0 on success. No object with a destructor lives in
// this frame, so the longjmp of the error manager is safe.
int Decode(std::FILE* in, RowOutput& out) {
  jpeg_decompress_struct cinfo;
  ErrorManager error;
  cinfo.err = jpeg_std_error(&error.base);
  error.base.error_exit = OnError;
  error.base.emit_message = OnMessage;
  error.base.output_message = OnOutputMessage;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return 1;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_stdio_src(&cinfo, in);
  jpeg_read_header(&cinfo, TRUE);
  const bool grey = cinfo.jpeg_color_space == JCS_GRAYSCALE;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_start_decompress(&cinfo);

  const uint32_t width = cinfo.output_width;
  const uint32_t height = cinfo.output_height;
  if (width == 0 || height == 0) SetLastError("the picture has no pixels");
  if (width == 0 || height == 0 || !out.Start(width, height, grey)) {
    jpeg_destroy_decompress(&cinfo);
    return 1;
  }
  const JDIMENSION decodedBytes = width * static_cast<JDIMENSION>(cinfo.output_components);
  JSAMPARRAY decoded = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE, decodedBytes, 1);
  JSAMPARRAY inks = cmyk ? (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                      static_cast<JDIMENSION>(width * 3), 1)
                         : nullptr;
  bool written = true;
  while (written && cinfo.output_scanline < height) {
    const uint32_t line = cinfo.output_scanline;
    if (jpeg_read_scanlines(&cinfo, decoded, 1) != 1) {
      written = false;
      break;
    }
    const JSAMPLE* pixels = decoded[0];
    if (cmyk) {
      // Adobe files store the inks inverted (255 = no ink).
      const bool inverted = cinfo.saw_Adobe_marker;
      for (uint32_t x = 0; x < width; ++x) {
        const JSAMPLE* p = decoded[0] + x * 4;
        int c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        inks[0][x * 3 + 0] = static_cast<JSAMPLE>((y * k + 127) / 255);
        inks[0][x * 3 + 1] = static_cast<JSAMPLE>((m * k + 127) / 255);
        inks[0][x * 3 + 2] = static_cast<JSAMPLE>((c * k + 127) / 255);
      }
      pixels = inks[0];
    }
    written = out.Put(line, pixels);
  }
  if (!written) {
    if (!*lastError) SetLastError(std::strerror(errno));
    jpeg_destroy_decompress(&cinfo);
    return 1;
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return 0;
}

// The BMP file: headers first, then each row at its bottom-up place.
class BmpFileOutput final : public RowOutput {
 public:
  explicit BmpFileOutput(std::FILE* file) : file_(file) {}

  bool Start(uint32_t width, uint32_t height, bool grey) override {
    width_ = width;
    height_ = height;
    bytesPerPixel_ = grey ? 1 : 3;
    stride_ = (static_cast<uint64_t>(width) * bytesPerPixel_ + 3) / 4 * 4;
    const uint64_t pixelBytes = stride_ * height;
    const uint32_t paletteEntries = grey ? 256 : 0;
    offBits_ = kFileHeaderSize + kInfoHeaderSize + paletteEntries * 4;
    // bfSize is 32 bits wide.
    if (offBits_ + pixelBytes > 0xFFFFFFFFu) {
      SetLastError("the picture is too large for a BMP file");
      return false;
    }
    if (!Allocate(row_, stride_)) {
      SetLastError(std::strerror(ENOMEM));
      return false;
    }
    if (!WriteHeaders(file_, width, height, grey ? 8 : 24, paletteEntries, static_cast<uint32_t>(pixelBytes))) {
      SetLastError(std::strerror(errno));
      return false;
    }
    return true;
  }

  bool Put(uint32_t line, const uint8_t* pixels) override {
    std::memcpy(row_.data(), pixels, static_cast<std::size_t>(width_) * bytesPerPixel_);
    const uint64_t at = offBits_ + static_cast<uint64_t>(height_ - 1 - line) * stride_;
    return fseeko(file_, static_cast<off_t>(at), SEEK_SET) == 0 &&
           std::fwrite(row_.data(), 1, stride_, file_) == stride_;
  }

 private:
  std::FILE* file_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t bytesPerPixel_ = 3;
  uint64_t stride_ = 0;
  uint64_t offBits_ = 0;
  std::vector<uint8_t> row_;
};

#ifndef BL_EXT_FILE_ONLY
// The caller's sink: 24-bit rows, grey levels repeated as the grey palette
// of the BMP would show them.
class SinkOutput final : public RowOutput {
 public:
  explicit SinkOutput(const JpegRowSink& sink) : sink_(sink) {}

  bool Start(uint32_t width, uint32_t height, bool grey) override {
    width_ = width;
    grey_ = grey;
    if (grey && !Allocate(bgr_, static_cast<std::size_t>(width) * 3)) {
      SetLastError(std::strerror(ENOMEM));
      return false;
    }
    if (sink_.size(sink_.context, width, height) != 0) {
      SetLastError("stopped by the caller");
      return false;
    }
    return true;
  }

  bool Put(uint32_t, const uint8_t* pixels) override {
    if (grey_) {
      for (uint32_t x = 0; x < width_; ++x) bgr_[x * 3] = bgr_[x * 3 + 1] = bgr_[x * 3 + 2] = pixels[x];
      pixels = bgr_.data();
    }
    if (sink_.row(sink_.context, pixels) != 0) {
      SetLastError("stopped by the caller");
      return false;
    }
    return true;
  }

 private:
  const JpegRowSink& sink_;
  uint32_t width_ = 0;
  bool grey_ = false;
  std::vector<uint8_t> bgr_;
};
#endif

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* JpegLastError() { return lastError; }

extern "C" __attribute__((visibility("default"))) int JpegToBmp(const char* jpegPath, const char* bmpPath) {
  SetLastError("");
  if (!jpegPath || !bmpPath || !*bmpPath) {
    SetLastError("no file name");
    return 1;
  }
  std::FILE* in = std::fopen(jpegPath, "rb");
  if (!in) {
    SetLastError(std::strerror(errno));
    return 1;
  }
  std::string temporary = std::string(bmpPath) + ".XXXXXX";
  const int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) {
    SetLastError((std::string(bmpPath) + ": " + std::strerror(errno)).c_str());
    std::fclose(in);
    return 1;
  }
  std::FILE* out = fdopen(descriptor, "wb");
  if (!out) {
    SetLastError(std::strerror(errno));
    close(descriptor);
    unlink(temporary.c_str());
    std::fclose(in);
    return 1;
  }
  BmpFileOutput bmp(out);
  int result = Decode(in, bmp);
  std::fclose(in);
  if (std::fclose(out) != 0 && result == 0) {
    SetLastError((std::string(bmpPath) + ": " + std::strerror(errno)).c_str());
    result = 1;
  }
  if (result == 0 && std::rename(temporary.c_str(), bmpPath) != 0) {
    SetLastError((std::string(bmpPath) + ": " + std::strerror(errno)).c_str());
    result = 1;
  }
  if (result != 0) unlink(temporary.c_str());
  return result;
}

// A test build leaves the second entry out, as an older module would.
#ifndef BL_EXT_FILE_ONLY
extern "C" __attribute__((visibility("default"))) int JpegToRows(const char* jpegPath, const JpegRowSink* sink) {
  SetLastError("");
  if (!jpegPath || !sink || !sink->size || !sink->row) {
    SetLastError("no file name or sink");
    return 1;
  }
  std::FILE* in = std::fopen(jpegPath, "rb");
  if (!in) {
    SetLastError(std::strerror(errno));
    return 1;
  }
  SinkOutput output(*sink);
  const int result = Decode(in, output);
  std::fclose(in);
  return result;
}
#endif

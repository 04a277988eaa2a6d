/*
 * Makes test pictures and BMP files and computes the expected result of fitting a picture into a
 * target size. Pictures are top-down 0xRRGGBB arrays produced by calling a function for each
 * pixel, and MakeBmp serialises one according to a BmpLayout. ReferenceFit sends a picture through
 * padding, optional shrinking, resampling and a border, in that order, since each stage takes its
 * dimensions from the one before. Rounding and truncation are part of the expected values, so
 * rearranging the arithmetic can change pixels.
 */
#include "support/pictures_fixtures.h"

#include <algorithm>
#include <cmath>

namespace brambling::test {

HostContext PicturesHostContext(const TempFolder& folder) {
  return HostContext{DriveMap::Load(folder.slash(), folder.slash()), ProgramDirectory{folder.slash(), folder.Dos("")}};
}

RgbPicture MakeRgbPicture(int width, int height, const std::function<uint32_t(int, int)>& colour) {
  RgbPicture picture{width, height, std::vector<uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.pixels[static_cast<std::size_t>(y) * width + x] = colour(x, y);
  return picture;
}

namespace {

void Le16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Le32(std::vector<uint8_t>& out, uint32_t v) {
  Le16(out, v);
  Le16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> MakeBmp(const RgbPicture& picture, const BmpLayout& layout) {
  const int bits = layout.bitCount;
  // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
  // = 4 words, so 16 bytes.
  const std::size_t stride = (static_cast<std::size_t>(picture.width) * bits + 31) / 32 * 4;
  const std::size_t header = 14 + static_cast<std::size_t>(layout.headerSize);
  const std::size_t offBits = header + layout.palette.size() * 4 + layout.gapBeforePixels;
  std::vector<uint8_t> out;
  out.push_back('B');  // bfType
  out.push_back('M');
  Le32(out, static_cast<uint32_t>(offBits + stride * picture.height));                  // bfSize
  Le32(out, 0);                                                                         // bfReserved1, 2
  Le32(out, static_cast<uint32_t>(offBits));                                            // bfOffBits
  Le32(out, static_cast<uint32_t>(layout.headerSize));                                  // biSize
  Le32(out, static_cast<uint32_t>(picture.width));                                      // biWidth
  // A negative height marks rows stored top-down; the cast keeps its two's complement bits.
  Le32(out, static_cast<uint32_t>(layout.topDown ? -picture.height : picture.height));  // biHeight
  Le16(out, 1);                                                                         // biPlanes
  Le16(out, static_cast<uint32_t>(bits));                                               // biBitCount
  Le32(out, layout.compression);                                                        // biCompression
  Le32(out, static_cast<uint32_t>(stride * picture.height));                            // biSizeImage
  Le32(out, 2835);                                                                      // biXPelsPerMeter
  Le32(out, 2835);                                                                      // biYPelsPerMeter
  // The count can be set apart from the palette really written, so a test can make the two
  // disagree; the offset to the pixels still follows the written palette.
  Le32(out, static_cast<uint32_t>(layout.coloursUsed < 0 ? layout.palette.size() : layout.coloursUsed));  // biClrUsed
  Le32(out, 0);  // biClrImportant
  // Forty bytes of information header have been written by now. A larger headerSize gets zeros
  // here, a smaller one cuts fields off the end.
  out.resize(header, 0);
  // Entries are stored blue, green, red and a zero byte.
  for (uint32_t entry : layout.palette) {
    out.push_back(static_cast<uint8_t>(entry));
    out.push_back(static_cast<uint8_t>(entry >> 8));
    out.push_back(static_cast<uint8_t>(entry >> 16));
    out.push_back(0);
  }
  for (int i = 0; i < layout.gapBeforePixels; ++i) out.push_back(static_cast<uint8_t>(0xA5 ^ i));
  for (int r = 0; r < picture.height; ++r) {
    // Row r of the file is picture row y; in the usual bottom-up order the first row stored is the
    // last of the picture.
    const int y = layout.topDown ? r : picture.height - 1 - r;
    std::vector<uint8_t> row(stride, 0);
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t v = picture.At(x, y);
      switch (bits) {
        case 24:
          row[x * 3 + 0] = static_cast<uint8_t>(v);
          row[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
          row[x * 3 + 2] = static_cast<uint8_t>(v >> 16);
          break;
        case 8: row[x] = static_cast<uint8_t>(v); break;
        // The left pixel of a pair takes the high four bits; likewise, with one bit per pixel, x =
        // 0 lands in the top bit.
        case 4: row[x / 2] |= static_cast<uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
        case 1: row[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
        default: break;
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

RgbPicture ThroughPalette(const RgbPicture& indexes, const std::vector<uint32_t>& palette) {
  return MakeRgbPicture(indexes.width, indexes.height, [&](int x, int y) {
    const uint32_t i = indexes.At(x, y);
    // An index beyond the palette becomes black.
    return i < palette.size() ? palette[i] : 0u;
  });
}

namespace {

// Channel c (0 blue, 1 green, 2 red) of a top-down picture.
int Channel(const RgbPicture& p, int x, int y, int c) { return static_cast<int>(p.At(x, y) >> (8 * c) & 255); }

RgbPicture FromChannels(int w, int h, const std::function<int(int x, int y, int c)>& value) {
  return MakeRgbPicture(w, h, [&](int x, int y) {
    uint32_t v = 0;
    for (int c = 0; c < 3; ++c) v |= static_cast<uint32_t>(value(x, y, c)) << (8 * c);
    return v;
  });
}

// Cubic convolution weight, reaching two pixels each way. Halfway between pixels the four weights
// are -0.125, 0.625, 0.625 and -0.125, which add up to 1; the negative ones let a sum leave
// 0..255.
float Kernel(float distance) {
  const float d = std::fabs(distance);
  if (d <= 1.0f) return d * d * d - 2.0f * d * d + 1.0f;
  if (d < 2.0f) return -d * d * d + 5.0f * d * d - 8.0f * d + 4.0f;
  return 0.0f;
}

}  // namespace

RgbPicture ReferenceFit(const RgbPicture& source, int W, int H, int aspect, int bx, int by) {
  // Padding: columns left/right, or rows "below" (bottom) and the rest above.
  RgbPicture p = source;
  {
    const int w = p.width, h = p.height;
    // Code 1 is square, 2 is 4:3 and any other value 16:9. A 100x100 source with code 2 needs
    // width 133: 16 black columns go left and 17 right.
    const int wantedWidth = aspect == 1 ? h : aspect == 2 ? h * 4 / 3 : h * 16 / 9;
    if (w < wantedWidth) {
      const int left = (wantedWidth - w) / 2;
      p = MakeRgbPicture(wantedWidth, h,
                         [&](int x, int y) { return x >= left && x < left + w ? source.At(x - left, y) : 0u; });
    } else if (w > wantedWidth) {
      const int wantedHeight = aspect == 1 ? w : aspect == 2 ? w * 3 / 4 : w * 9 / 16;
      const int below = (wantedHeight - h) / 2;
      // An odd spare row goes above: 202x100 with code 2 becomes 151 high, with 25 rows below and
      // 26 above.
      const int above = wantedHeight - h - below;
      p = MakeRgbPicture(w, wantedHeight,
                         [&](int x, int y) { return y >= above && y < above + h ? source.At(x, y - above) : 0u; });
    }
  }
  const int paddedWidth = p.width, paddedHeight = p.height;
  // Whole-number division means shrinking starts at four times the target. Width 2880 for W = 720
  // gives 4, so f = 2 and 1440 columns remain, leaving the resampler at least a twofold reduction.
  if (paddedWidth / W > 3) {
    const int f = paddedWidth / W / 2;
    const RgbPicture q = p;
    p = FromChannels((q.width + f - 1) / f, q.height, [&](int x, int y, int c) {
      int sum = 0;
      // An incomplete last group repeats the last column, so the divisor stays f.
      for (int n = 0; n < f; ++n) sum += Channel(q, std::min(x * f + n, q.width - 1), y, c);
      return (sum + f / 2) / f;
    });
  }
  if (paddedHeight / H > 3) {
    // Groups of rows counted from the bottom row (the first row stored).
    const int f = paddedHeight / H / 2;
    const RgbPicture q = p;
    const int newHeight = (q.height + f - 1) / f;
    p = FromChannels(q.width, newHeight, [&](int x, int y, int c) {
      // Output row y is counted from the top but groups from the bottom, so an incomplete group
      // ends up in the top row and repeats the topmost source row.
      const int group = newHeight - 1 - y;
      int sum = 0;
      for (int n = 0; n < f; ++n) sum += Channel(q, x, q.height - 1 - std::min(group * f + n, q.height - 1), c);
      return (sum + f / 2) / f;
    });
  }
  const int w = p.width, h = p.height;
  const int outWidth = W - 2 * bx, outHeight = H - 2 * by;
  const RgbPicture inner = FromChannels(outWidth, outHeight, [&](int i, int j, int c) {
    // Source position in 1/256 pixel: i = 1, w = 300 and outWidth = 200 give 384, so x = 1 and fx
    // = 128. The product is formed in 64 bits to keep it from overflowing.
    const int X = static_cast<int>(static_cast<int64_t>(i) * w * 256 / outWidth);
    const int Y = static_cast<int>(static_cast<int64_t>(j) * h * 256 / outHeight);
    const int x = X >> 8, fx = X & 255, y = Y >> 8, fy = Y & 255;
    // The cubic reads columns x - 1 to x + 2 and the matching rows, so positions near an edge take
    // the bilinear path below.
    if (2 <= x && x <= w - 3 && 2 <= y && y <= h - 3) {
      const float sx = static_cast<float>(x) + static_cast<float>(fx) / 256.0f;
      const float sy = static_cast<float>(y) + static_cast<float>(fy) / 256.0f;
      float sum = 0.0f;
      for (int row = y - 1; row <= y + 2; ++row)
        for (int col = x - 1; col <= x + 2; ++col)
          sum += static_cast<float>(Channel(p, col, row, c)) *
                 (Kernel(sx - static_cast<float>(col)) * Kernel(sy - static_cast<float>(row)));
      return std::clamp(static_cast<int>(sum), 0, 255);
    }
    // The two weights add up to 255, yet the shift below divides by 256 per direction, so a flat
    // 255 comes out as 253 here. The last column has no right neighbour and is scaled by 256
    // instead.
    auto a = [&](int row) {
      if (x == w - 1) return Channel(p, x, row, c) * 256;
      return Channel(p, x, row, c) * (255 - fx) + Channel(p, x + 1, row, c) * fx;
    };
    return (a(y) * (255 - fy) + a(y == h - 1 ? y : y + 1) * fy) >> 16;
  });
  return MakeRgbPicture(W, H, [&](int x, int y) {
    return x >= bx && x < bx + outWidth && y >= by && y < by + outHeight ? inner.At(x - bx, y - by) : 0u;
  });
}

}  // namespace brambling::test

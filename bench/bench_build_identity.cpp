// Output identity of `brambling build`: builds several discs that reach the
// picture loader, the colour conversion and the encoder in their different
// cases (odd sizes, palettes, top-down rows, pre-shrunk label pictures, TV
// borders, 4:3 and 16:9, brightness/contrast/saturation, First Play pages,
// a main feature of pictures, rate-control re-encodes) and prints one hash
// of every output file and of the trace log DEBUG.TXT. A speed change of the
// build must leave the printout unchanged: run it before and after, diff.
//
//   build/bench/bench_build_identity [--untraced] > hashes.txt
//
// --untraced builds without the trace log (whose absence lets the encoder
// stop and speculate): the hashes must be those of the traced run without
// its DEBUG.TXT lines.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "model/project.h"
#include "model/project_file.h"
#include "nav/button_command.h"
#include "support/bench_runs.h"
#include "support/driver_discs.h"
#include "support/temp_folder.h"

// jpeglib.h needs size_t and FILE declared before it.
// clang-format off
#include <jpeglib.h>
// clang-format on

namespace brambling {
namespace {

namespace fs = std::filesystem;

// An empty input returns the start value unchanged, so an empty file and one that could not be
// read print the same hash, with size 0.
uint64_t Fnv1a(const std::vector<char>& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (char c : bytes) {
    // The cast matters where char is signed: a byte of 0x80 or more would be sign-extended and
    // would flip the upper 56 bits as well.
    h ^= static_cast<uint8_t>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

// A file that cannot be opened gives an empty vector, not an error. A traced run whose build left
// no DEBUG.TXT therefore still prints a line for it, with size 0.
std::vector<char> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Only the exit status is kept. The wall time and peak memory that TimedRun also measures vary
// from run to run and would spoil a diff of the printouts.
int Run(const std::vector<std::string>& argv, const std::string& logPath) {
  return test::TimedRun(argv, logPath).status;
}

// Deterministic pseudo-random numbers (xorshift).
struct Random {
  uint64_t state;
  // The + 1 turns seed 0 into state 1. A state of 0 would stay 0 through every shift and XOR, and
  // Next would return nothing else.
  explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    // Drops the 11 lowest bits and returns the 32 above them.
    return static_cast<uint32_t>(state >> 11);
  }
};

// A photo-like picture: smooth gradients, a few discs and some noise.
// noise 255 gives a picture no quantiser makes small.
struct Picture {
  int width;
  int height;
  // Rows follow each other without padding, so pixel (x, y) starts at (y * width + x) * 3. The
  // padding a BMP needs is added by WriteBmp.
  std::vector<uint8_t> bgr;  // top-down rows, 3 bytes a pixel
};

// The same four arguments give the same bytes in every run, which the comparison of hashes rests
// on. The order of the draws is part of that: centre x, centre y, radius, then one draw per pixel
// if noise is not 0. One draw more or fewer changes the picture and the hashes of the discs that
// use it.
Picture MakePicture(int width, int height, uint64_t seed, int noise) {
  Picture p{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  Random r(seed);
  const int cx = static_cast<int>(r.Next() % width), cy = static_cast<int>(r.Next() % height);
  // max(1, ...) keeps the modulus from being 0 when the shorter side is a single pixel. For the 3
  // x 2 picture it is 1, so the radius is 1 and the disc covers just its centre pixel.
  const int radius = 1 + static_cast<int>(r.Next() % std::max(1, std::min(width, height) / 2));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* px = &p.bgr[(static_cast<std::size_t>(y) * width + x) * 3];
      const bool inside = (x - cx) * (x - cx) + (y - cy) * (y - cy) < radius * radius;
      // One offset serves all three channels, so the noise changes brightness more than hue. Noise
      // 10 gives -5 to 5, noise 255 gives -127 to 128. Noise 0 draws no number at all.
      const int n = noise ? static_cast<int>(r.Next() % (noise + 1)) - noise / 2 : 0;
      // Blue rises from left to right, green from top to bottom, red along the diagonal. The disc
      // adds 100 to red alone, so it does not appear in palette BMPs and grey JPEGs, which take
      // only green.
      const int base[3] = {x * 255 / width, y * 255 / height, ((x + y) * 128 / (width + height)) + (inside ? 100 : 0)};
      for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(std::clamp(base[c] + n, 0, 255));
    }
  return p;
}

// Low byte first, as BMP headers want it, whatever the byte order of the machine. Bits above the
// sixteenth are dropped.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(x & 255);
  v.push_back((x >> 8) & 255);
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// Writes the picture as a BMP of bitCount bits (1, 4, 8: a palette of grey
// levels, the picture's green taken as the index), bottom-up or top-down.
void WriteBmp(const std::string& path, const Picture& p, int bitCount, bool topDown) {
  const int colours = bitCount == 24 ? 0 : 1 << bitCount;
  // Rows are padded to whole groups of four bytes. At 333 pixels of 24 bits, (7992 + 31) / 32 * 4
  // gives 1000 bytes for 999 bytes of pixels.
  const std::size_t stride = (static_cast<std::size_t>(p.width) * bitCount + 31) / 32 * 4;
  std::vector<uint8_t> v;
  v.push_back('B');
  v.push_back('M');
  // File header, info header, then four bytes per palette entry: 54 for 24 bits, 54 + 1024 = 1078
  // for 8 bits. The pixels must start exactly here, so a field added to the header has to be
  // counted too.
  const uint32_t offBits = 14 + 40 + colours * 4;
  Put32(v, static_cast<uint32_t>(offBits + stride * p.height));
  Put32(v, 0);
  Put32(v, offBits);
  Put32(v, 40);
  Put32(v, p.width);
  // A negative height marks a top-down BMP. It must agree with the row order chosen in the pixel
  // loop below, or the picture would be read upside down.
  Put32(v, static_cast<uint32_t>(topDown ? -p.height : p.height));
  Put16(v, 1);
  Put16(v, bitCount);
  // The zeros stand for no compression, sizes and resolution left unstated, and a palette of the
  // full 1 << bitCount entries.
  for (int i = 0; i < 6; ++i) Put32(v, 0);
  for (int i = 0; i < colours; ++i) {
    // The levels spread over the whole range: steps of 17 for 4 bits, just 0 and 255 for 1 bit.
    // The bytes that follow are blue rising with the level, green falling and red going from 60 to
    // 187, so the entries are coloured rather than neutral.
    const uint8_t level = static_cast<uint8_t>(i * 255 / (colours - 1));
    v.push_back(level);
    v.push_back(static_cast<uint8_t>(255 - level));
    v.push_back(static_cast<uint8_t>(level / 2 + 60));
    v.push_back(0);
  }
  for (int row = 0; row < p.height; ++row) {
    // A bottom-up file begins with the picture's last row: for a height of 217, file row 0 is y =
    // 216.
    const int y = topDown ? row : p.height - 1 - row;
    // Zero fill gives the padding bytes a fixed value, and the 4-bit and 1-bit cases need it
    // because they OR their pixels into the line.
    std::vector<uint8_t> line(stride, 0);
    for (int x = 0; x < p.width; ++x) {
      const uint8_t* px = &p.bgr[(static_cast<std::size_t>(y) * p.width + x) * 3];
      if (bitCount == 24) {
        std::memcpy(&line[x * 3], px, 3);
      } else {
        // Keeps the top bits of green: a value of 200 becomes index 200 at 8 bits, 12 at 4 bits
        // and 1 at 1 bit.
        const int index = px[1] >> (8 - bitCount);
        if (bitCount == 8) line[x] = static_cast<uint8_t>(index);
        // The left pixel of a pair goes into the high half of the byte.
        if (bitCount == 4) line[x / 2] |= static_cast<uint8_t>(index << ((x & 1) ? 0 : 4));
        // The leftmost pixel takes the highest bit: x = 9 lands in byte 1, shifted by 6.
        if (bitCount == 1) line[x / 8] |= static_cast<uint8_t>(index << (7 - (x & 7)));
      }
    }
    v.insert(v.end(), line.begin(), line.end());
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(v.data()), v.size());
}

// Writes the picture as a baseline JPEG (libjpeg's defaults: 4:2:0, or 4:4:4
// when asked; grey takes the green channel).
void WriteJpeg(const std::string& path, const Picture& p, int quality, bool grey = false, bool full = false) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error.
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, out);
  cinfo.image_width = static_cast<JDIMENSION>(p.width);
  cinfo.image_height = static_cast<JDIMENSION>(p.height);
  cinfo.input_components = grey ? 1 : 3;
  // With JCS_EXT_BGR, an extension of libjpeg-turbo, the rows can be handed over in the order
  // Picture stores them.
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  // Reads in_color_space to choose the components, so it must come after that is set and before
  // the quality and sampling changes, which it would overwrite.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // The defaults sample luma 2 x 2 against 1 x 1 for chroma. Factors of 1 everywhere give 4:4:4.
  // Grey is left out because it has one component only.
  if (full && !grey)
    for (int c = 0; c < 3; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> line(static_cast<std::size_t>(p.width) * 3);
  // jpeg_write_scanlines advances next_scanline itself, so the loop needs no counter of its own.
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* px = &p.bgr[static_cast<std::size_t>(cinfo.next_scanline) * p.width * 3];
    if (grey)
      for (int x = 0; x < p.width; ++x) line[x] = px[x * 3 + 1];
    else
      std::memcpy(line.data(), px, line.size());
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Writes out what is still buffered, so the file may be closed only after it.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(out);
}

// Writes the JPEG into dir and returns its path in the form a project stores. The noise is fixed
// at 10, so size and seed alone decide the pixels.
std::string JpegFile(const fs::path& dir, const std::string& name, int w, int h, uint64_t seed, int quality = 90,
                     bool grey = false, bool full = false) {
  const fs::path path = dir / name;
  WriteJpeg(path.string(), MakePicture(w, h, seed, 10), quality, grey, full);
  return test::ZDrive(path.string());
}

// Four menu buttons, the two link buttons every page has.
int AddPhotoPage(Project& project, int domain, int vts, int kind) {
  return test::AppendPage(project, domain, vts, kind, {{PlayTitle}, {PlayTitle}, {PlayTitle}, {PlayTitle}});
}

// The name becomes the disc's folder and starts each of its printed lines. make writes the
// pictures into that folder, which main has created by then, and fills in the project.
struct Disc {
  std::string name;
  std::function<void(Project&, const fs::path& dir)> make;
};

int AddPage(Project& project, int domain, int vts, int kind) {
  return test::AppendPage(project, domain, vts, kind, {{PlayTitle}, {PlayTitle}, {PlayTitle}});
}

void SetLabelPicture(Project& project, int page, int label, int x, int y, int w, int h, const std::string& dosPath) {
  MenuPage& p = project.pages[page];
  // Raises the count to cover this label and never lowers it, so labels may be set in any order:
  // label 1 alone gives a count of 2.
  p.labelCount = std::max(p.labelCount, label + 1);
  p.labelX[label] = x;
  p.labelY[label] = y;
  p.labelWidth[label] = w;
  p.labelHeight[label] = h;
  p.labelBackColour[label] = static_cast<int32_t>(0x80000000u);
  // The path is stored in the project's slot table, not in the page. LabelSlot gives the index for
  // this page and label.
  SetFieldText(project.slotPath[LabelSlot(project, page, label)], dosPath);
}

// Like JpegFile, but for BMPs. Callers that fill an input folder ignore the returned path, since
// the project names the folder instead.
std::string PictureFile(const fs::path& dir, const std::string& name, int w, int h, uint64_t seed, int bits = 24,
                        bool topDown = false, int noise = 6) {
  const fs::path path = dir / name;
  WriteBmp(path, MakePicture(w, h, seed, noise), bits, topDown);
  return test::ZDrive(path.string());
}

// Nothing is written here: the lambdas run one by one in main. Sizes, seeds, file names and
// settings all feed the hashes, so printouts compare only between runs with the same list.
std::vector<Disc> Discs() {
  std::vector<Disc> discs;
  // The benchmark's disc: ten photo pages, a plain-colour main feature.
  discs.push_back({"photo-pages", [](Project& project, const fs::path& dir) {
                     for (int p = 0; p < 10; ++p) {
                       const int page = AddPage(project, TitleMenu, 0, KindRoot);
                       test::SetBackgroundPicture(project, page,
                                                  PictureFile(dir, "bg" + std::to_string(p) + ".bmp", 720, 480, p + 1));
                     }
                   }});
  // Odd sizes and every bit depth, 16:9 menus of a title set, a border,
  // colour adjustments, label pictures shrunk from large pictures.
  discs.push_back({"odd-pictures", [](Project& project, const fs::path& dir) {
                     project.brightness = 7;
                     project.contrast = -11;
                     project.saturation = 19;
                     project.overscanMargin = 13;
                     project.overscanMarginX = 21;
                     project.menuAspect[1] = Aspect16x9;
                     project.pictureQuality = 1;
                     project.qualityTendency = 1;
                     const int p0 = AddPage(project, TitleMenu, 0, KindRoot);
                     // Both sides are odd, and each row carries one byte of padding.
                     test::SetBackgroundPicture(project, p0, PictureFile(dir, "odd24.bmp", 333, 217, 11));
                     SetLabelPicture(project, p0, 0, 30, 40, 97, 61, PictureFile(dir, "big.bmp", 2400, 1800, 12));
                     SetLabelPicture(project, p0, 1, 400, 300, 201, 33, PictureFile(dir, "wide.bmp", 1999, 150, 13));
                     const int p1 = AddPage(project, TitleMenu, 0, KindRoot);
                     test::SetBackgroundPicture(project, p1, PictureFile(dir, "pal8.bmp", 501, 377, 14, 8, true));
                     const int p2 = AddPage(project, TitleSet, 0, KindRoot);
                     test::SetBackgroundPicture(project, p2, PictureFile(dir, "pal4.bmp", 1023, 401, 15, 4));
                     // Shrinks by very different factors in the two directions: 40 to 3 pixels
                     // across, 1500 to 200 down.
                     SetLabelPicture(project, p2, 0, 5, 5, 3, 200,
                                     PictureFile(dir, "tall.bmp", 40, 1500, 16, 24, true));
                     const int p3 = AddPage(project, TitleSet, 0, KindChapter);
                     // 719 is 89 * 8 + 7, so the last pixel byte of each row is only partly used.
                     test::SetBackgroundPicture(project, p3, PictureFile(dir, "pal1.bmp", 719, 481, 17, 1));
                     const int p4 = AddPage(project, TitleSet, 0, KindAudio);
                     test::SetBackgroundPicture(project, p4, PictureFile(dir, "huge169.bmp", 2750, 1550, 18));
                     const int p5 = AddPage(project, TitleSet, 0, KindSubtitle);
                     test::SetBackgroundPicture(project, p5, PictureFile(dir, "tiny.bmp", 3, 2, 19));
                   }});
  // A First Play page, a noisy page that needs coarser quantisers, a main
  // feature of pictures at 16:9 with the strict macroblock limit.
  discs.push_back(
      {"first-play-and-pictures", [](Project& project, const fs::path& dir) {
         project.strictBitLimit = 1;
         project.qualityTendency = 0;
         project.brightness = -5;
         project.contrast = 24;
         project.saturation = -32;
         project.overscanMargin = 50;
         project.overscanMarginX = 75;
         project.mainFeatureAspect = Aspect16x9;
         project.mainFeatureLength = 9;
         project.chapterInterval = 2;
         const int p0 = AddPage(project, TitleMenu, 0, KindRoot);
         test::SetBackgroundPicture(project, p0, PictureFile(dir, "fp.bmp", 720, 480, 21));
         project.pages[p0].firstPlay = static_cast<int32_t>(0x80000000u | 1);
         const int p1 = AddPage(project, TitleMenu, 0, KindRoot);
         test::SetBackgroundPicture(project, p1, PictureFile(dir, "noise.bmp", 720, 480, 22, 24, false, 255));
         const int p2 = AddPage(project, TitleSet, 0, KindRoot);
         test::SetBackgroundPicture(project, p2, PictureFile(dir, "fine.bmp", 1440, 960, 23, 24, false, 40));
         // The folder must exist before the pictures are written, as WriteBmp creates none.
         fs::create_directories(dir / "in");
         PictureFile(dir / "in", "A1.BMP", 720, 480, 31);
         PictureFile(dir / "in", "A2.BMP", 640, 480, 32, 8);
         PictureFile(dir / "in", "A3.BMP", 1920, 1080, 33, 24, true, 30);
         PictureFile(dir / "in", "A4.BMP", 720, 480, 34, 24, false, 255);
         SetFieldText(project.inputFolder, test::ZDrive((dir / "in").string()) + "\\");
         project.mainFeatureSource = static_cast<int32_t>(0x80000000u);
       }});
  // 4:3 pictures shown in 16:9 and the reverse, low quality.
  discs.push_back({"aspect-padding", [](Project& project, const fs::path& dir) {
                     project.pictureQuality = 0;
                     project.menuAspect[0] = Aspect16x9;
                     project.mainFeatureAspect = Aspect4x3;
                     const int p0 = AddPage(project, TitleMenu, 0, KindRoot);
                     test::SetBackgroundPicture(project, p0, PictureFile(dir, "four3.bmp", 800, 600, 41));
                     const int p1 = AddPage(project, TitleMenu, 0, KindRoot);
                     test::SetBackgroundPicture(project, p1, PictureFile(dir, "square.bmp", 500, 500, 42));
                     const int p2 = AddPage(project, TitleSet, 0, KindRoot);
                     test::SetBackgroundPicture(project, p2, PictureFile(dir, "wide169.bmp", 1280, 720, 43));
                     fs::create_directories(dir / "in");
                     PictureFile(dir / "in", "B1.BMP", 1280, 720, 44);
                     PictureFile(dir / "in", "B2.BMP", 300, 700, 45, 4, true);
                     SetFieldText(project.inputFolder, test::ZDrive((dir / "in").string()) + "\\");
                     project.mainFeatureSource = static_cast<int32_t>(0x80000000u);
                     project.mainFeatureLength = 6;
                     project.chapterInterval = 3;
                   }});
  // Forty photo pages: JPEGs of 2400 x 1500, 1280 x 800 and 720 x 480 and a
  // noise BMP in turn, a grey and a 4:4:4 JPEG, label pictures from JPEGs,
  // title menu and two title sets.
  discs.push_back({"photo-40", [](Project& project, const fs::path& dir) {
                     project.overscanMargin = 8;
                     project.overscanMarginX = 12;
                     project.menuAspect[2] = Aspect16x9;
                     constexpr int kSizes[3][2] = {{2400, 1500}, {1280, 800}, {720, 480}};
                     for (int p = 0; p < 40; ++p) {
                       const int domain = p < 20 ? TitleMenu : TitleSet;
                       // Pages 0 to 19 go to the title menu, 20 to 29 to title set 0 and 30 to 39
                       // to title set 1.
                       const int vts = p < 30 ? 0 : 1;
                       const int page = AddPhotoPage(project, domain, domain == TitleMenu ? 0 : vts, KindRoot);
                       const std::string n = std::to_string(p);
                       std::string path;
                       // This test must stay first: it takes the remainder 3, for which kSizes has
                       // no row. Pages 5 and 9 both have remainder 1 and would otherwise be plain
                       // 1280 x 800 photos.
                       if (p % 4 == 3)
                         path = PictureFile(dir, "noise" + n + ".bmp", 720, 480, 100 + p, 24, false, 255);
                       else if (p == 5)
                         path = JpegFile(dir, "grey" + n + ".JPG", 1280, 800, 100 + p, 85, true);
                       else if (p == 9)
                         path = JpegFile(dir, "full" + n + ".jpg", 720, 480, 100 + p, 95, false, true);
                       else
                         path = JpegFile(dir, "photo" + n + ".jpg", kSizes[p % 4][0], kSizes[p % 4][1], 100 + p);
                       test::SetBackgroundPicture(project, page, path);
                       // True for pages 2, 9, 16, 23, 30 and 37, so labels land on the 4:4:4 page
                       // (9) and on a noise page (23) too. Label seeds start at 300, clear of the
                       // background seeds 100 to 139.
                       if (p % 7 == 2)
                         SetLabelPicture(project, page, 0, 40, 40, 160, 100,
                                         JpegFile(dir, "label" + n + ".jpg", 1600, 1000, 300 + p, 80));
                     }
                   }});
  // Ninety-nine title sets of one menu page each.
  discs.push_back({"title-sets-99", [](Project& project, const fs::path& dir) {
                     const std::string photo = JpegFile(dir, "photo.jpg", 1280, 800, 500);
                     const std::string plain = PictureFile(dir, "plain.bmp", 720, 480, 501);
                     for (int v = 0; v < 99; ++v) {
                       const int page = AddPhotoPage(project, TitleSet, v, KindRoot);
                       // Two files serve all 99 pages: the 50 even title sets share the JPEG, the
                       // 49 odd ones the BMP.
                       test::SetBackgroundPicture(project, page, v % 2 ? plain : photo);
                     }
                   }});
  return discs;
}

}  // namespace
}  // namespace brambling

int main(int argc, char** argv) {
  using namespace brambling;
  // Only the first argument is looked at, and anything other than --untraced there gives a traced
  // run.
  const bool traced = !(argc > 1 && std::string(argv[1]) == "--untraced");
  namespace fs = std::filesystem;
  // A writable array, because mkdtemp replaces the X's in place. The folder name thus differs in
  // every run and must not reach the printout's hashes.
  char pattern[] = "/tmp/brambling-identity-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path root = pattern;
  int failures = 0;
  for (const Disc& disc : Discs()) {
    const fs::path dir = root / disc.name;
    fs::create_directories(dir);
    // The empty file's presence in the home folder is what switches the trace on, so it has to be
    // there before the build starts.
    if (traced) std::ofstream(dir / "B_LING.OBJ") << "";
    // A new project for each disc, so that no setting of one carries over to the next.
    auto project = brambling::test::NewDriverProject(10, 4);
    disc.make(*project, dir);
    // A project that cannot be written ends the bench at once, whereas a failed build is only
    // counted and the next disc still runs.
    if (WriteProjectFile(*project, (dir / "disc.prj").string()) != 0) return 1;
    const int status = Run({BRAMBLING_EXE, "build", (dir / "disc.prj").string(), "--output", (dir / "out").string(),
                            "--yes", "--home", dir.string()},
                           (dir / "log.txt").string());
    std::printf("%s: exit %d\n", disc.name.c_str(), status);
    if (status != 0) ++failures;
    std::vector<fs::path> files;
    // A failed build may leave no output folder, and iterating over a missing one would throw.
    if (fs::exists(dir / "out"))
      for (const auto& entry : fs::recursive_directory_iterator(dir / "out"))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory iteration has no defined order; without sorting, two equal builds could print
    // their lines differently.
    std::sort(files.begin(), files.end());
    // Added after the sort so that it stays the last line of its disc, and the other lines keep
    // the order of an untraced run.
    if (traced) files.push_back(dir / "DEBUG.TXT");
    for (const fs::path& file : files) {
      std::vector<char> bytes = ReadAll(file);
      // The trace names the pictures by path: the temporary folder's name
      // is left out, so that runs compare.
      if (file.filename() == "DEBUG.TXT") {
        std::string text(bytes.begin(), bytes.end());
        const std::string folder = brambling::test::ZDrive(root.string());
        // Each search starts from the beginning again and ends because ROOT cannot contain the
        // folder's path. The size and hash printed below are those of the text after the
        // replacement.
        for (std::size_t at; (at = text.find(folder)) != std::string::npos;) text.replace(at, folder.size(), "ROOT");
        bytes.assign(text.begin(), text.end());
      }
      // Paths are printed relative to the disc's folder, which keeps the random folder name out of
      // the line.
      std::printf("%s %-16s %10zu %016llx\n", disc.name.c_str(), fs::relative(file, dir).string().c_str(), bytes.size(),
                  static_cast<unsigned long long>(Fnv1a(bytes)));
    }
  }
  // The variable's presence counts, not its value. The line printed when the folder is kept names
  // the random path, so it differs between runs.
  if (!std::getenv("BRAMBLING_BENCH_KEEP"))
    fs::remove_all(root);
  else
    std::printf("kept %s\n", root.c_str());
  return failures ? 1 : 0;
}

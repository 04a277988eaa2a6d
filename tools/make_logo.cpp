// Draws the program's pictures into a folder: LOGO.BMP, the 320 x 200
// 8-bit splash, and brambling.png, the 256 x 256 desktop icon. Both show a
// brambling (the finch) on a bramble twig. Run it after changing the
// drawing and commit what it writes:
//   build/make_logo data
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const QColor kBlack(28, 26, 30);
const QColor kOrange(232, 128, 40);
const QColor kCream(250, 240, 222);
const QColor kTwig(110, 72, 44);
const QColor kBerry(70, 20, 60);
const QColor kLeaf(70, 130, 60);

// The bird in a 100 x 100 box, facing left.
void DrawBird(QPainter& p) {
  // Shapes are filled without outlines and painted from back to front, so a later shape covers an
  // earlier one and the order of the blocks matters. The pen and brush stay changed on return; a
  // caller that draws on must set its own or restore the painter.
  p.setPen(Qt::NoPen);
  // Twig with a leaf and berries.
  p.setBrush(kTwig);
  p.drawRoundedRect(QRectF(2, 78, 96, 6), 3, 3);
  p.setBrush(kLeaf);
  QPainterPath leaf;
  leaf.moveTo(78, 80);
  leaf.cubicTo(84, 88, 94, 94, 98, 92);
  leaf.cubicTo(96, 84, 88, 78, 78, 80);
  p.drawPath(leaf);
  p.setBrush(kBerry);
  // These are centres with radii. The lowest berry reaches 97 + 4.5 = 101.5, slightly below the
  // box, so a caller needs a little room under it.
  for (QPointF c : {QPointF(14, 90), QPointF(21, 92), QPointF(17, 97)}) p.drawEllipse(c, 4.5, 4.5);
  // Tail.
  p.setBrush(kBlack);
  QPainterPath tail;
  tail.moveTo(62, 58);
  tail.lineTo(96, 70);
  tail.lineTo(92, 76);
  tail.lineTo(58, 70);
  tail.closeSubpath();
  p.drawPath(tail);
  // Belly and breast.
  p.setBrush(kCream);
  p.drawEllipse(QRectF(22, 36, 50, 42));
  p.setBrush(kOrange);
  QPainterPath breast;
  breast.moveTo(24, 44);
  breast.cubicTo(24, 30, 40, 26, 52, 32);
  breast.lineTo(48, 66);
  breast.cubicTo(34, 66, 24, 58, 24, 44);
  p.drawPath(breast);
  // Wing: black with an orange shoulder and a white bar.
  p.setBrush(kBlack);
  QPainterPath wing;
  wing.moveTo(42, 36);
  wing.cubicTo(58, 30, 74, 40, 80, 62);
  wing.cubicTo(66, 68, 50, 62, 42, 36);
  p.drawPath(wing);
  p.setBrush(kOrange);
  p.drawEllipse(QRectF(44, 34, 14, 10));
  p.setBrush(kCream);
  p.drawRect(QRectF(56, 48, 12, 3));
  // Head, eye and beak.
  p.setBrush(kBlack);
  p.drawEllipse(QRectF(18, 18, 28, 26));
  p.setBrush(QColor(230, 190, 60));
  QPainterPath beak;
  beak.moveTo(20, 28);
  beak.lineTo(9, 32);
  beak.lineTo(20, 36);
  beak.closeSubpath();
  p.drawPath(beak);
  p.setBrush(Qt::white);
  p.drawEllipse(QPointF(27, 28), 3, 3);
  p.setBrush(kBlack);
  // The pupil sits half a unit left of the white's centre, so the bird looks the way it faces.
  p.drawEllipse(QPointF(26.5, 28), 1.6, 1.6);
  // Legs.
  p.setBrush(kTwig);
  // The legs run from y 74 to 80, overlapping the belly, which ends at 78, and the twig, which
  // begins there, so no gap shows.
  p.drawRect(QRectF(40, 74, 3, 6));
  p.drawRect(QRectF(50, 74, 3, 6));
}

QImage Splash() {
  QImage image(320, 200, QImage::Format_RGB32);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 200);
  sky.setColorAt(0, QColor(36, 58, 110));
  sky.setColorAt(1, QColor(120, 150, 190));
  p.fillRect(image.rect(), sky);
  // The move and scale apply to the bird only; without the restore the text would be shifted and
  // enlarged too. At 1.4 the box covers x 12 to 152 and y 40 to 180, and the text starts at its
  // right edge.
  p.save();
  p.translate(12, 40);
  p.scale(1.4, 1.4);
  DrawBird(p);
  p.restore();

  QFont title("IPAGothic");
  // Sizes in pixels keep the text the same whatever resolution the platform reports.
  title.setPixelSize(34);
  title.setBold(true);
  p.setFont(title);
  p.setPen(Qt::white);
  p.drawText(QRectF(150, 48, 166, 44), Qt::AlignLeft | Qt::AlignVCenter, "Brambling");
  QFont small("IPAGothic");
  small.setPixelSize(14);
  p.setFont(small);
  p.setPen(kCream);
  p.drawText(QRectF(152, 94, 166, 20), Qt::AlignLeft, "DVDメニュー作成ツール");
  p.drawText(QRectF(152, 118, 166, 20), Qt::AlignLeft, "Ver 1.40  Fernwayｼﾘｰｽﾞ");
  p.setPen(QColor(230, 150, 70));
  p.drawLine(QPointF(152, 114), QPointF(306, 114));
  return image;
}

QImage Icon() {
  QImage image(256, 256, QImage::Format_ARGB32);
  // A new QImage has undefined contents, so the corners outside the rounded tile must be cleared
  // to be transparent.
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(52, 80, 140));
  p.drawRoundedRect(QRectF(8, 8, 240, 240), 40, 40);
  p.translate(20, 14);
  // The bird's box becomes 220 pixels wide, x 20 to 240 and y 14 to 234. The lowest berry ends
  // near y 237, still inside the tile, which ends at 248.
  p.scale(2.2, 2.2);
  DrawBird(p);
  return image;
}

// BMP numbers are little-endian, so the low byte goes first on any machine. Put32 builds on this:
// 0x12345678 is written as 78 56 34 12.
void Put16(std::vector<unsigned char>& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8 & 0xFF);
}
void Put32(std::vector<unsigned char>& b, unsigned v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// An uncompressed 8-bit BMP with a 40-byte header and a 256-entry palette.
bool WriteBmp8(const QImage& picture, const std::string& path) {
  // Dithering spreads the rounding error over neighbouring pixels, so the sky's gradient does not
  // break into bands when reduced to 256 colours.
  const QImage indexed = picture.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither | Qt::PreferDither);
  const int w = indexed.width(), h = indexed.height();
  // BMP rows are padded to a multiple of 4 bytes: a width of 320 stays 320, while 321 would become
  // 324.
  const unsigned stride = (w + 3) / 4 * 4;
  // The pixels follow the 14-byte file header, the 40-byte picture header and 256 palette entries
  // of 4 bytes, so they start at 1078.
  const unsigned dataAt = 14 + 40 + 256 * 4;
  std::vector<unsigned char> b;
  b.push_back('B');
  b.push_back('M');
  Put32(b, dataAt + stride * h);  // bfSize
  Put32(b, 0);                    // bfReserved1, bfReserved2
  Put32(b, dataAt);               // bfOffBits
  Put32(b, 40);                   // biSize
  Put32(b, w);                    // biWidth
  Put32(b, h);                    // biHeight: bottom row first
  Put16(b, 1);                    // biPlanes
  Put16(b, 8);                    // biBitCount
  Put32(b, 0);                    // biCompression
  Put32(b, stride * h);           // biSizeImage
  Put32(b, 2835);                 // biXPelsPerMeter
  Put32(b, 2835);                 // biYPelsPerMeter
  Put32(b, 256);                  // biClrUsed
  Put32(b, 0);                    // biClrImportant
  const QList<QRgb> table = indexed.colorTable();
  for (int i = 0; i < 256; ++i) {
    // Qt's table may have fewer than 256 colours. Black entries fill the rest, because the header
    // promises 256 and the pixel offset counts on them.
    const QRgb c = i < table.size() ? table[i] : 0;
    b.push_back(qBlue(c));
    b.push_back(qGreen(c));
    b.push_back(qRed(c));
    b.push_back(0);
  }
  // A positive height means the bottom row comes first, so the rows are written in reverse. Only w
  // bytes are taken from a row and the padding is written as zeros.
  for (int y = h - 1; y >= 0; --y) {
    const uchar* row = indexed.constScanLine(y);
    b.insert(b.end(), row, row + w);
    b.insert(b.end(), stride - w, 0);
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_logo FOLDER\n");
    return 2;
  }
  // Without a platform chosen by the user, Qt draws off screen, so the tool also works where no
  // display exists. This has to come before QGuiApplication, which reads the variable when it is
  // constructed.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Must exist before the pictures are drawn, because Qt's fonts need it.
  QGuiApplication application(argc, argv);
  const std::string folder = std::string(argv[1]) + "/";
  // If the splash cannot be written, the icon is not drawn at all. Qt picks the PNG format from
  // the file name's ending.
  if (!WriteBmp8(Splash(), folder + "LOGO.BMP") || !Icon().save(QString::fromStdString(folder + "brambling.png"))) {
    std::fprintf(stderr, "make_logo: cannot write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}

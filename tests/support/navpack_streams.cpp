/*
 * Builds small inputs for the pack writer and parses finished packs back into plain fields.
 * MakeFakeGop and SetUpMenuPage supply video bytes and a menu page, and MakeSubpicturePack
 * assembles one complete sector by hand. ReadPacks goes the other way: it walks a buffer sector by
 * sector, checks the fixed header bits with gtest expectations and records timestamps, stuffing
 * and payload of the first packet after the headers. The expectations are not fatal, so parsing
 * continues after a mismatch and one run can report several packs.
 */
#include "support/navpack_streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/big_endian.h"
#include "mux/program_stream.h"

namespace brambling::test {

const PictureType kFifteenPictureTypes[15] = {
    PictureType::I, PictureType::B, PictureType::B, PictureType::P, PictureType::B,
    PictureType::B, PictureType::P, PictureType::B, PictureType::B, PictureType::P,
    PictureType::B, PictureType::B, PictureType::P, PictureType::B, PictureType::B,
};

FakeGop MakeFakeGop(std::size_t size, const std::vector<CodedPicture>& pictures) {
  FakeGop gop;
  gop.bytes.resize(size);
  // The filler runs from 0x40 to 0x7C, so no start code can arise by chance, not even across the
  // edge of an inserted one.
  for (std::size_t i = 0; i < size; ++i) gop.bytes[i] = static_cast<uint8_t>(0x40 + i % 61);  // never 00 or 01
  // Each picture.start must leave room for four bytes inside size, as nothing here checks it. The
  // last code byte 00 is what makes it a picture start code.
  for (const CodedPicture& picture : pictures) {
    const uint8_t code[4] = {0x00, 0x00, 0x01, 0x00};
    std::memcpy(gop.bytes.data() + picture.start, code, 4);
  }
  gop.pictures = pictures;
  return gop;
}

MenuPage& SetUpMenuPage(Project& project, int menuButtons, int perLine, bool horizontal, int linkButtons) {
  // Only the fields set here change; anything else already in page 0 stays. The returned reference
  // points into project, so project has to outlive it.
  project.pageCount = 1;
  MenuPage& page = project.pages[0];
  page.domain = TitleMenu;
  page.menuButtonCount = menuButtons;
  page.linkButtonCount = linkButtons;
  // The values a new page gets.
  page.menuButtons = MenuButtonStyle{.itemsPerLine = perLine,
                                     .horizontal = horizontal ? 1 : 0,
                                     .originX = 70,
                                     .originY = 100,
                                     .width = 200,
                                     .height = 40,
                                     .gapX = 30,
                                     .gapY = 10,
                                     .font = 3,
                                     .fontSize = 24,
                                     .leftMargin = 8,
                                     .style = 3,
                                     .backColour = 0x4080C0,
                                     .backTransparency = 15,
                                     .textColour = 0xF0F0F0,
                                     .decoration = 0x400F3,
                                     .selectColour = 0xC0C0E0,
                                     .selectTransparency = 8,
                                     .activateColour = 0xF0F0F0,
                                     .activateTransparency = 11,
                                     .forcedSelect = kForcedFirstMenuButton};
  page.linkButtons = LinkButtonStyle{.originX = -80,
                                     .originY = -30,
                                     .width = 50,
                                     .height = 30,
                                     .gapX = 10,
                                     .font = 3,
                                     .fontSize = 22,
                                     .leftMargin = 3,
                                     .style = 1,
                                     .backColour = 0x004080,
                                     .backTransparency = 15,
                                     .textColour = 0xF0F0F0,
                                     .decoration = 0x300F3,
                                     .selectColour = 0xC0C0E0,
                                     .selectTransparency = 8,
                                     .activateColour = 0xF0F0F0,
                                     .activateTransparency = 11};
  return page;
}

std::vector<uint8_t> MakeSubpicturePack() {
  // A unit showing nothing: page lines 2 (top field) and 3 (bottom field),
  // each one rest-of-line code, and the control sequence of the menus.
  std::vector<uint8_t> unit = {0, 0, 0, 0};  // unit size, control table offset
  const uint8_t pixels[] = {0x00, 0x00, 0x00, 0x00};
  // The pixel bytes follow the four-byte unit header, so the control sequence starts at d + 4 = 8.
  // The same sum appears in the sequence's link to itself and in the header, while the field
  // offsets 4 and 6 are written out as numbers. Changing the pixel data means changing those too.
  const int d = sizeof pixels;
  unit.insert(unit.end(), pixels, pixels + d);
  // clang-format off
  const uint8_t control[] = {
      0x00, 0x00,                                                       // start time
      static_cast<uint8_t>((d + 4) >> 8), static_cast<uint8_t>(d + 4),  // next: itself
      0x03, 0x32, 0x10,                                                 // colours
      0x04, 0xFF, 0x00,                                                 // contrasts
      0x05, 0x00, 0x02, 0xCF, 0x00, 0x20, 0x03,                         // area x 0..719, y 2..3
      0x06, 0x00, 0x04, 0x00, 0x06,                                     // field offsets
      0x00,                                                             // forced start
      0xFF,                                                             // end
  };
  // clang-format on
  unit.insert(unit.end(), control, control + sizeof control);
  // The size can be filled in only now that the control bytes are appended: 4 header + 4 pixel +
  // 24 control bytes give 32, stored big-endian as 00 20.
  unit[0] = static_cast<uint8_t>(unit.size() >> 8);
  unit[1] = static_cast<uint8_t>(unit.size());
  unit[2] = static_cast<uint8_t>((d + 4) >> 8);
  unit[3] = static_cast<uint8_t>(d + 4);

  std::vector<uint8_t> pack(kSectorSize, 0);
  WritePackHeader(pack.data(), 0, 0);
  uint8_t* p = pack.data() + kPackHeaderSize;
  // The packet length counts what follows the six start bytes: 12 bytes of head plus the whole
  // unit. With copied = unit size - 4 that is copied + 16, here 28 + 16 = 44.
  const int copied = static_cast<int>(unit.size()) - 4;
  WritePesStart(p, kPrivateStream1, copied + 16);
  // The third byte is the PES header length, 8, so eight header bytes follow it and the closing
  // 0x20 is already payload: the substream number that ReadPacks picks up as payload[0].
  const uint8_t head[] = {0x81, 0x81, 0x08, 0x21, 0x00, 0x01, 0x2E, 0xED, 0x1E, 0x60, 0x3A, 0x20};
  std::memcpy(p + 6, head, sizeof head);
  std::memcpy(p + 6 + sizeof head, unit.data(), unit.size());
  const int used = kPackHeaderSize + 6 + static_cast<int>(sizeof head) + static_cast<int>(unit.size());
  // The padding packet's own six start bytes come off the length, so it ends exactly at the sector
  // end. With a 14-byte pack header, used is 64 and the padding length 2048 - 64 - 6 = 1978.
  WritePaddingPacket(pack.data() + used, kSectorSize - used - 6);
  return pack;
}

std::vector<ReadPack> ReadPacks(const uint8_t* data, std::size_t size) {
  std::vector<ReadPack> packs;
  EXPECT_EQ(size % kSectorSize, 0u);
  // A trailing part of a sector is reported above and then left unread.
  for (std::size_t at = 0; at + kSectorSize <= size; at += kSectorSize) {
    const uint8_t* pack = data + at;
    const std::size_t index = at / kSectorSize;
    ReadPack read;
    EXPECT_EQ(GetBe32(pack), 0x000001BAu) << "pack " << index;
    // The mask keeps the two leading bits, which must be 01 in an MPEG-2 pack header, and the
    // first marker bit; the SCR bits between them may have any value.
    EXPECT_EQ(pack[4] & 0xC4, 0x44) << "pack " << index;
    // Five reserved one bits and a stuffing length of zero, which is what lets the next header be
    // looked for at a fixed offset.
    EXPECT_EQ(pack[13], 0xF8) << "pack " << index;
    read.scrBase = ReadScrBase(pack);
    // The nine-bit extension is split over two bytes, with a marker bit below it: low bits 01 in
    // byte 8 and 0x03 in byte 9 give 128 + 1 = 129.
    read.scrExtension = ((pack[8] & 0x03) << 7) | (pack[9] >> 1);
    int p = kPackHeaderSize;
    if (GetBe32(pack + p) == 0x000001BBu) {
      read.hasSystemHeader = true;
      p += 6 + static_cast<int>(GetBe16(pack + p + 4));
    }
    EXPECT_EQ(GetBe32(pack + p) >> 8, 1u) << "pack " << index;
    read.streamId = pack[p + 3];
    read.packetLength = static_cast<int>(GetBe16(pack + p + 4));
    const int packetEnd = p + 6 + read.packetLength;
    EXPECT_LE(packetEnd, kSectorSize) << "pack " << index;
    // Private stream 2 packets have no PES header fields, so the substream number comes directly
    // after the length.
    if (read.streamId == kPrivateStream2) read.substream = pack[p + 6];
    if (read.streamId == kPrivateStream1 || read.streamId == kVideoStream) {
      const int flags = pack[p + 7];
      const int headerLength = pack[p + 8];
      const uint8_t* fields = pack + p + 9;
      if (flags & 0x80) read.pts = ReadTimestamp(fields);
      if ((flags & 0xC0) == 0xC0) read.dts = ReadTimestamp(fields + 5);
      // PTS and DTS take five bytes each and the extension is counted as three, so other optional
      // fields would be taken for stuffing. For the pack of MakeSubpicturePack, flags 0x81 give 5
      // + 3 = 8, equal to its header length: no stuffing.
      const int used = ((flags & 0x80) ? 5 : 0) + ((flags & 0x40) ? 5 : 0) + ((flags & 0x01) ? 3 : 0);
      for (int i = used; i < headerLength; ++i) {
        EXPECT_EQ(fields[i], 0xFF) << "pack " << index;
        ++read.stuffing;
      }
      const uint8_t* payload = fields + headerLength;
      if (read.streamId == kPrivateStream1) read.substream = payload[0];
      if (read.streamId == kVideoStream) read.payload.assign(payload, pack + packetEnd);
    }
    // A first packet that itself reaches the sector end leaves paddingFillsRest false, as does
    // anything but a padding packet directly after it.
    if (packetEnd < kSectorSize && GetBe32(pack + packetEnd) == 0x000001BEu) {
      read.paddingFillsRest = packetEnd + 6 + static_cast<int>(GetBe16(pack + packetEnd + 4)) == kSectorSize;
    }
    packs.push_back(std::move(read));
  }
  return packs;
}

}  // namespace brambling::test

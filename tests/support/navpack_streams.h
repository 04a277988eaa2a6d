// Test fixtures for the pack writer: made-up GOPs, menu pages, and a small
// reader of the packs it writes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/project.h"
#include "mux/pack_writer.h"

namespace brambling::test {

// A GOP of size bytes that holds picture start codes exactly at the given
// offsets and no other start code.
struct FakeGop {
  std::vector<uint8_t> bytes;
  std::vector<CodedPicture> pictures;
  GopVideo Video() const { return {bytes, pictures}; }
};
FakeGop MakeFakeGop(std::size_t size, const std::vector<CodedPicture>& pictures);
// Coded-order types of the fifteen-picture GOP.
extern const PictureType kFifteenPictureTypes[15];

// Page 0 of a project set up with the creation defaults of a menu page and
// the given button counts and grid.
MenuPage& SetUpMenuPage(Project& project, int menuButtons, int perLine, bool horizontal, int linkButtons);

// One 2048-byte subpicture pack as the subpicture encoder hands them over:
// placeholder SCR, private stream 1 substream 0x20, a tiny unit.
std::vector<uint8_t> MakeSubpicturePack();

// One pack of a VOBU as the reader sees it.
struct ReadPack {
  uint64_t scrBase = 0;
  int scrExtension = 0;
  uint8_t streamId = 0;  // first packet after the headers
  int substream = -1;    // private streams
  int packetLength = 0;  // PES_packet_length of that packet
  std::optional<uint64_t> pts, dts;
  int stuffing = 0;              // FF bytes in a video PES header
  std::vector<uint8_t> payload;  // video packets
  bool hasSystemHeader = false;
  bool paddingFillsRest = false;  // a padding packet ends the pack exactly
};
// Splits a buffer of whole packs; fails the test on a malformed pack.
std::vector<ReadPack> ReadPacks(const uint8_t* data, std::size_t size);

}  // namespace brambling::test

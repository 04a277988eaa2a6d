// MPEG-2 video (ISO/IEC 13818-2) start code values (the byte after
// 00 00 01), extension identifiers and picture_structure values that the
// stream readers, writers and rewriters share.
#pragma once

#include <cstdint>

namespace brambling {

inline constexpr uint8_t kPictureStartCode = 0x00;
inline constexpr uint8_t kLastSliceStartCode = 0xAF;
inline constexpr uint8_t kSequenceHeaderCode = 0xB3;
inline constexpr uint8_t kExtensionStartCode = 0xB5;
inline constexpr uint8_t kSequenceEndCode = 0xB7;
inline constexpr uint8_t kGroupStartCode = 0xB8;
inline constexpr int kSequenceExtensionId = 1;
inline constexpr int kPictureCodingExtensionId = 8;
inline constexpr int kFramePicture = 3;  // picture_structure of a frame picture
// In the GOP header's fourth byte after its start code, behind the time code.
inline constexpr uint8_t kClosedGopBit = 0x40;
inline constexpr uint8_t kBrokenLinkBit = 0x20;

}  // namespace brambling

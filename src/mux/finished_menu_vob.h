// The finished disc's menus: the menu VOB files the menu builder wrote
// (same pages, highlights, packs and sectors, so the MenuLayout it recorded
// stays true), re-timed for a player. Per VOB id: every pack's SCR at
// least one pack's transfer time at 10.08 Mbit/s after the one before,
// every presentation time moved later by one amount so each picture has
// wholly arrived by its decoding time, the VOBU start time the first
// picture's PTS and its end the last picture's end, the highlight times
// moved with the VOBU's start. The still headers as decoders expect them:
// intra_quantiser_matrix[0] = 8, temporal_reference 0 in one-picture GOPs.
// The menus carry no audio: their information files declare none.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mux/vob_layout.h"

namespace brambling {

// One menu VOB in memory; false with error (the sector and what) when its
// packs are not the menu builder's.
bool RetimeFinishedMenuVob(std::vector<uint8_t>& vob, std::string& error);
// The file in place.
bool RetimeFinishedMenuVobFile(const std::string& hostPath, std::string& error);
// Every menu VOB the layout records (VIDEO_TS.VOB, VTS_nn_0.VOB) in
// hostFolder, after VobBuilders::BuildMenuVobs with MenuProfile::Finished.
bool RetimeFinishedMenuVobs(const MenuLayout& layout, const std::string& hostFolder, std::string& error);

// Samples of a page (Y, Cb, Cr per pixel, 0..255) brought to studio range:
// Y 16..235, Cb and Cr 16..240, as ITU-R BT.601 codes them.
void MapSamplesToStudioRange(int16_t* samples, std::size_t count);
// One subpicture palette entry as the information files hold it (0, Y, Cr,
// Cb; full range) in studio range.
std::array<uint8_t, 4> StudioRangePaletteEntry(const std::array<uint8_t, 4>& entry);

}  // namespace brambling

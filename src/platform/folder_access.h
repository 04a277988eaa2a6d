// Why a folder could not be made: the nearest folder above it that exists
// and takes no new entries from this user, or a file standing where a
// folder of the path should be.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/host_paths.h"

namespace brambling {

enum class FolderBlock { ReadOnlyFolder, FileInTheWay };
struct FolderBlocked {
  FolderBlock why;
  std::string dosPath;  // the folder or the file, as a DOS path
};

// For a DOS folder that does not exist: what on its path stops it being
// made; nothing when nothing on the path does (a drive that is not mapped,
// a name the file system refuses, ...).
std::optional<FolderBlocked> WhatBlocksFolder(const DriveMap& drives, std::string_view dosPath);

}  // namespace brambling

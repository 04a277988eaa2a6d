// The small files next to the program: the preferences file, the debug-log
// marker and the build's temporary files. All live in the program directory
// and are named by its host path (ending in "/").
#pragma once

#include <cstddef>
#include <string>

#include "model/project.h"

namespace brambling {

// The program file has no ".EXE" to replace, so the name is fixed.
inline constexpr const char* kPreferencesFileName = "brambling.DAT";
inline constexpr const char* kPreferencesMagic = "B_LING0141HST";
inline constexpr std::size_t kPreferencesMagicSize = 13;
inline constexpr std::size_t kPreferencesFileSize = kPreferencesMagicSize + 4 + 4 + kPrefsSize;  // 2,065

inline constexpr const char* kDebugMarkerFileName = "B_LING.OBJ";
inline constexpr const char* kDebugLogFileName = "DEBUG.TXT";
inline constexpr const char* kTemporaryFileNames[] = {"TMP_FILE.lst", "TMP_DIR.lst", "TMP_0001.bmp"};

std::string PreferencesFilePath(const std::string& programDirectoryHost);

// Overwrites body offsets 4..2,047 with the file's values. A wrong magic or
// a short file is deleted; what was read up to that point stays.
void ReadPreferences(Project& project, const std::string& preferencesHostPath);
// Magic, two zero words, body offsets 4..2,047, written beside the old file
// and renamed over it when complete: a short write leaves the old file as it
// was and no partial one. Nothing is reported; returns true when written whole.
bool WritePreferences(const Project& project, const std::string& preferencesHostPath);

// 1 when "B_LING.OBJ" exists in the program directory, else 0.
int DetectDebugLog(const std::string& programDirectoryHost);
// Deletes the three temporary files; a missing one is not an error.
void RemoveTemporaryFiles(const std::string& programDirectoryHost);

}  // namespace brambling

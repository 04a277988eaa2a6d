/*
 * Copies the settings block of the Project, body offsets 4 to 2,047, to and from a small file as
 * raw bytes, so the struct layout is also the file format. Reading goes straight into the live
 * Project; writing goes through a replacing file that takes effect only on Commit. The other
 * functions append fixed names to the program directory and test for or delete those files.
 */
#include "model/preferences.h"

#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/host_files.h"

namespace brambling {

namespace {

uint8_t* SharedPart(Project& project) { return reinterpret_cast<uint8_t*>(&project) + kPrefsBegin; }
const uint8_t* SharedPart(const Project& project) { return reinterpret_cast<const uint8_t*>(&project) + kPrefsBegin; }

}  // namespace

std::string PreferencesFilePath(const std::string& programDirectoryHost) {
  return programDirectoryHost + kPreferencesFileName;
}

void ReadPreferences(Project& project, const std::string& preferencesHostPath) {
  std::optional<HostFile> file = HostFile::OpenForReading(preferencesHostPath);
  // With no file to open, the Project keeps the values it came in with.
  if (!file) return;
  // Closes before deleting, because some platforms refuse to delete an open file.
  auto discard = [&] {
    file->Close();
    DeleteHostFile(preferencesHostPath);
  };
  char magic[kPreferencesMagicSize];
  if (file->Read(magic, sizeof magic) != sizeof magic || std::memcmp(magic, kPreferencesMagic, sizeof magic) != 0)
    return discard();
  uint8_t reserved[4];
  // Only steps over the two words; their values are not checked.
  if (file->Read(reserved, 4) != 4 || file->Read(reserved, 4) != 4) return discard();
  // Straight over the Project, as the file holds it: a short read keeps the
  // bytes that did arrive. The shared part holds settings and paths only, no
  // counts, so no invariant depends on it.
  if (file->Read(SharedPart(project), kPrefsSize) != kPrefsSize) return discard();
  file->Close();
}

bool WritePreferences(const Project& project, const std::string& preferencesHostPath) {
  std::optional<ReplacingFile> file = ReplacingFile::Create(preferencesHostPath);
  if (!file) return false;
  const uint8_t zero[4] = {0, 0, 0, 0};
  // The chain stops at the first failed write, so Commit runs only after all 2,065 bytes.
  return file->Write(kPreferencesMagic, kPreferencesMagicSize) && file->Write(zero, 4) && file->Write(zero, 4) &&
         file->Write(SharedPart(project), kPrefsSize) && file->Commit();
}

int DetectDebugLog(const std::string& programDirectoryHost) {
  return HostFileExists(programDirectoryHost + kDebugMarkerFileName) ? 1 : 0;
}

void RemoveTemporaryFiles(const std::string& programDirectoryHost) {
  for (const char* name : kTemporaryFileNames) DeleteHostFile(programDirectoryHost + name);
}

}  // namespace brambling

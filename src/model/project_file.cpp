#include "model/project_file.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "base/dos_path.h"
#include "base/sjis.h"
#include "platform/host_files.h"

namespace brambling {

namespace {

struct AcceptedMagic {
  const char* text;
  int version;
};
constexpr AcceptedMagic kAcceptedMagics[] = {
    {"BRAMBLING0141PRJ", 0x141},
    {"BRAMBLING0120PRJ", 0x120},
    {"BRAMBLING0121PRJ", 0x121},
    {"BRAMBLING0130PRJ", 0x130},
};

// "BRAMBLING" and "PRJ" in place around four other characters.
bool IsOtherVersionMagic(const char* magic) {
  return std::memcmp(magic, "BRAMBLING", 9) == 0 && std::memcmp(magic + 13, "PRJ", 3) == 0;
}

// The DOS form of a chosen file as it goes into projectPath.
std::optional<std::string> ProjectPathFor(const DriveMap& drives, const std::string& hostPath) {
  std::optional<std::string> dos = drives.ToDos(hostPath);
  if (!dos || dos->size() >= kPathSize) return std::nullopt;
  return dos;
}

void SetProjectPath(Project& project, const std::string& dos) { SetFieldText(project.projectPath, dos); }

}  // namespace

ProjectDialogStart ProjectDialogStartFor(const Project& project, const std::string& programDirectoryDos) {
  const std::string_view path = FieldText(project.projectPath);
  if (path.empty()) return {programDirectoryDos, "*.prj"};
  const std::string_view folder = DosFolderOf(path);
  return {folder.empty() ? programDirectoryDos : std::string(folder), std::string(DosNameOf(path))};
}

int AcceptedProjectVersion(const char* magic16) {
  for (const AcceptedMagic& m : kAcceptedMagics)
    if (std::memcmp(magic16, m.text, kProjectMagicSize) == 0) return m.version;
  return -1;
}

namespace {

// The file's body in a project made for it: nothing is zeroed first, as the
// body is read over every byte, and the file's 3 MB are copied once. It is
// checked before it takes any project's place, so that counts which would
// lead later code past its arrays are refused first. shortBody: the file
// ended inside the body.
int ReadProjectBody(const std::string& hostPath, MessageSink& sink, int* version, std::unique_ptr<Project>& body,
                    bool& shortBody) {
  shortBody = false;
  std::optional<HostFile> file = HostFile::OpenForReading(hostPath);
  if (!file) {
    sink.Error(kProjectCannotOpenMessage);
    return kProjectFileCannotOpen;
  }
  char magic[kProjectMagicSize];
  if (file->Read(magic, sizeof magic) != sizeof magic) {
    sink.Error(kProjectReadErrorMessage);
    return kProjectFileReadError;
  }
  const int accepted = AcceptedProjectVersion(magic);
  if (accepted < 0) {
    if (IsOtherVersionMagic(magic)) {
      sink.Error(kProjectWrongVersionMessage);
      return kProjectFileWrongVersion;
    }
    sink.Error(kProjectBadFormatMessage);
    return kProjectFileBadFormat;
  }
  // Every accepted version's body is the current layout, unchanged.
  body = std::make_unique_for_overwrite<Project>();
  if (file->Read(body.get(), kProjectSize) != kProjectSize) {
    body.reset();
    shortBody = true;
    sink.Error(kProjectReadErrorMessage);
    return kProjectFileReadError;
  }
  file->Close();
  if (!ValidateProjectInvariants(*body)) {
    body.reset();
    sink.Error(kProjectBadFormatMessage);
    return kProjectFileBadFormat;
  }
  if (version) *version = accepted;
  return kProjectFileOk;
}

}  // namespace

int ReadProjectFile(Project& project, const std::string& hostPath, MessageSink& sink, int* version) {
  std::unique_ptr<Project> body;
  bool shortBody = false;
  const int result = ReadProjectBody(hostPath, sink, version, body, shortBody);
  if (result == kProjectFileOk) std::memcpy(static_cast<void*>(&project), body.get(), kProjectSize);
  if (shortBody) std::memset(static_cast<void*>(&project), 0, kProjectSize);
  return result;
}

int ReadProjectFile(std::unique_ptr<Project>& project, const std::string& hostPath, MessageSink& sink, int* version) {
  std::unique_ptr<Project> body;
  bool shortBody = false;
  const int result = ReadProjectBody(hostPath, sink, version, body, shortBody);
  if (result == kProjectFileOk) project = std::move(body);
  if (shortBody) {
    if (project)
      std::memset(static_cast<void*>(project.get()), 0, kProjectSize);
    else
      project = NewZeroedProject();
  }
  return result;
}

int OpenProject(Project& project, const DriveMap& drives, const std::string& chosenHostPath, MessageSink& sink) {
  std::optional<std::string> dos = ProjectPathFor(drives, chosenHostPath);
  if (!dos) {
    sink.Error(kProjectCannotOpenMessage);
    return kProjectFileCannotOpen;
  }
  SetProjectPath(project, *dos);
  return ReadProjectFile(project, chosenHostPath, sink);
}

int LoadHistory(Project& project, const std::string& programDirectoryHost, MessageSink& sink) {
  if (!sink.AskYesNo(kHistoryQuestion)) return kProjectFileDeclined;
  return ReadProjectFile(project, programDirectoryHost + kHistoryFileName, sink);
}

// Written beside the old file and renamed over it when complete: a save
// that fails keeps the project that was saved before.
int WriteProjectFile(const Project& project, const std::string& hostPath) {
  std::optional<ReplacingFile> file = ReplacingFile::Create(hostPath);
  if (!file) return kProjectFileCannotCreate;
  if (!file->Write(kProjectMagicWritten, kProjectMagicSize)) return kProjectFileWriteError;
  if (!file->Write(&project, kProjectSize)) return kProjectFileWriteError;
  if (!file->Commit()) return kProjectFileWriteError;
  return kProjectFileOk;
}

int SaveProject(Project& project, const DriveMap& drives, const std::string& chosenHostPath, MessageSink& sink) {
  std::optional<std::string> dos = ProjectPathFor(drives, chosenHostPath);
  if (!dos) {
    sink.Error(kProjectCannotCreateMessage);
    return kProjectFileCannotCreate;
  }
  SetProjectPath(project, *dos);
  const int result = WriteProjectFile(project, chosenHostPath);
  if (result == kProjectFileCannotCreate) sink.Error(kProjectCannotCreateMessage);
  if (result == kProjectFileWriteError) sink.Error(kProjectWriteErrorMessage);
  if (result == kProjectFileOk) sink.Information(kProjectSavedMessage);
  return result;
}

bool SaveHistory(const Project& project, const std::string& programDirectoryHost) {
  if (project.pageCount == 0) return false;
  return WriteProjectFile(project, programDirectoryHost + kHistoryFileName) == kProjectFileOk;
}

namespace {

// The films after a read of the project: its own when the body was read.
void ReadFilmsAfter(int result, FilmList& films, const std::string& projectHostPath, MessageSink& sink) {
  if (result == kProjectFileReadError) films = {};
  if (result != kProjectFileOk) return;
  std::string error;
  if (ReadFilmSidecar(projectHostPath, films, error) == FilmSidecarRead::Broken)
    sink.Error(std::string(kFilmListBrokenMessage) + "\n" + error);
}

}  // namespace

int ReadProjectFile(Project& project, FilmList& films, const std::string& hostPath, MessageSink& sink, int* version) {
  const int result = ReadProjectFile(project, hostPath, sink, version);
  ReadFilmsAfter(result, films, hostPath, sink);
  return result;
}

int ReadProjectFile(std::unique_ptr<Project>& project, FilmList& films, const std::string& hostPath, MessageSink& sink,
                    int* version) {
  const int result = ReadProjectFile(project, hostPath, sink, version);
  ReadFilmsAfter(result, films, hostPath, sink);
  return result;
}

int OpenProject(Project& project, FilmList& films, const DriveMap& drives, const std::string& chosenHostPath,
                MessageSink& sink) {
  const int result = OpenProject(project, drives, chosenHostPath, sink);
  ReadFilmsAfter(result, films, chosenHostPath, sink);
  return result;
}

int LoadHistory(Project& project, FilmList& films, const std::string& programDirectoryHost, MessageSink& sink) {
  const int result = LoadHistory(project, programDirectoryHost, sink);
  ReadFilmsAfter(result, films, programDirectoryHost + kHistoryFileName, sink);
  return result;
}

int WriteProjectFile(const Project& project, const FilmList& films, const std::string& hostPath) {
  const int result = WriteProjectFile(project, hostPath);
  if (result != kProjectFileOk) return result;
  return WriteFilmSidecar(hostPath, films) ? kProjectFileOk : kProjectFileWriteError;
}

int SaveProject(Project& project, const FilmList& films, const DriveMap& drives, const std::string& chosenHostPath,
                MessageSink& sink) {
  std::optional<std::string> dos = ProjectPathFor(drives, chosenHostPath);
  if (!dos) {
    sink.Error(kProjectCannotCreateMessage);
    return kProjectFileCannotCreate;
  }
  SetProjectPath(project, *dos);
  const int result = WriteProjectFile(project, films, chosenHostPath);
  if (result == kProjectFileCannotCreate) sink.Error(kProjectCannotCreateMessage);
  if (result == kProjectFileWriteError) sink.Error(kProjectWriteErrorMessage);
  if (result == kProjectFileOk) sink.Information(kProjectSavedMessage);
  return result;
}

bool SaveHistory(const Project& project, const FilmList& films, const std::string& programDirectoryHost) {
  if (project.pageCount == 0) return false;
  return WriteProjectFile(project, films, programDirectoryHost + kHistoryFileName) == kProjectFileOk;
}

}  // namespace brambling

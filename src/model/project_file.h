// Project files (".prj" and "history.prj"): the 16-byte magic
// "BRAMBLING%04XPRJ" followed by the whole Project body, byte for byte.
//
// Paths: the operations take host paths, as the file dialogs and the command
// line deliver them. The chosen path enters the Project (projectPath) in its
// DOS form, converted through the drive map. Side files (history.prj) are
// named by the program directory's host path.
//
// The caller handles what comes before the file: "nothing while a build is
// running", taking over the main window's fields, and the file dialogs.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "base/message_sink.h"
#include "model/film_list.h"
#include "model/model_messages.h"
#include "model/project.h"
#include "platform/host_paths.h"

namespace brambling {

inline constexpr std::size_t kProjectMagicSize = 16;
inline constexpr const char* kProjectMagicWritten = "BRAMBLING0141PRJ";
inline constexpr std::size_t kProjectFileSize = kProjectMagicSize + kProjectSize;  // 3,015,780
inline constexpr const char* kHistoryFileName = "history.prj";

// The texts of the operations are in model/model_messages.h.

// The open and the save dialog: kProjectFileFilter (first entry selected),
// an empty default extension, and the start below.
struct ProjectDialogStart {
  std::string folder;    // DOS form, ending in a backslash
  std::string fileName;  // CP932
};
// Folder: the drive and folder of projectPath when it is not empty, else the
// program directory (also when projectPath names no folder). File name: the
// name and extension of projectPath when it is not empty, else "*.prj".
ProjectDialogStart ProjectDialogStartFor(const Project& project, const std::string& programDirectoryDos);

// Results of the operations below; each failure has shown its message.
enum ProjectFileResult : int {
  kProjectFileOk = 0,
  kProjectFileCannotOpen = 1,
  kProjectFileReadError = 2,     // short magic or short body
  kProjectFileBadFormat = 3,     // foreign magic, or counts that break the invariants
  kProjectFileWrongVersion = 4,  // "BRAMBLING....PRJ" of a version not read
  kProjectFileCannotCreate = 5,
  kProjectFileWriteError = 6,
  kProjectFileDeclined = 7,  // the history question was answered No
};

// The version of an accepted magic (0x141, 0x130, 0x121, 0x120), else -1.
int AcceptedProjectVersion(const char* magic16);

// Reads hostPath over the Project. Before the body nothing changes. A short
// body leaves every byte of the Project zero. A full body whose counts break
// the invariants is refused with "プロジェクトの形式が異常です." and the
// Project stays unchanged. version (optional) receives the magic's version.
// On kProjectFileOk the caller refreshes the main window.
int ReadProjectFile(Project& project, const std::string& hostPath, MessageSink& sink, int* version = nullptr);
// The same into a project made for the file, which takes project's place
// when the file is accepted (project may be null: a command's first
// project). The body is read once, into its own place, without a copy of
// its 3 MB. A short body leaves project zero (made when null); any other
// refusal leaves project as it was.
int ReadProjectFile(std::unique_ptr<Project>& project, const std::string& hostPath, MessageSink& sink,
                    int* version = nullptr);

// projectPath = DOS form of the chosen file, then ReadProjectFile. A name
// the drive map cannot express is reported as "プロジェクトファイルが開けません.".
int OpenProject(Project& project, const DriveMap& drives, const std::string& chosenHostPath, MessageSink& sink);

// Asks the history question; on Yes reads program directory + "history.prj".
int LoadHistory(Project& project, const std::string& programDirectoryHost, MessageSink& sink);

// projectPath = DOS form of the chosen file, then the magic and the body;
// "プロジェクトを保存しました." on success. A name the drive map cannot
// express is reported as "プロジェクトファイルが作成できません.".
int SaveProject(Project& project, const DriveMap& drives, const std::string& chosenHostPath, MessageSink& sink);

// Rewrites program directory + "history.prj" when pages exist; silent.
// Returns true when the file was written whole.
bool SaveHistory(const Project& project, const std::string& programDirectoryHost);

// The magic and body to the file, without messages: the shared writing steps.
int WriteProjectFile(const Project& project, const std::string& hostPath);

// The same operations with the project's films (its sidecar NAME.prj.films,
// history.prj.films for the history). Opening replaces the films with the
// file's own, none when it has no sidecar; a project that is not read (a
// failure before its body) keeps the films too. A sidecar that cannot be
// read does not stop the project: it opens without films, and
// kFilmListBrokenMessage says why. Saving writes the project, then the
// sidecar (removed when there are no films).
int ReadProjectFile(Project& project, FilmList& films, const std::string& hostPath, MessageSink& sink,
                    int* version = nullptr);
int ReadProjectFile(std::unique_ptr<Project>& project, FilmList& films, const std::string& hostPath, MessageSink& sink,
                    int* version = nullptr);
int OpenProject(Project& project, FilmList& films, const DriveMap& drives, const std::string& chosenHostPath,
                MessageSink& sink);
int LoadHistory(Project& project, FilmList& films, const std::string& programDirectoryHost, MessageSink& sink);
int SaveProject(Project& project, const FilmList& films, const DriveMap& drives, const std::string& chosenHostPath,
                MessageSink& sink);
bool SaveHistory(const Project& project, const FilmList& films, const std::string& programDirectoryHost);
int WriteProjectFile(const Project& project, const FilmList& films, const std::string& hostPath);

}  // namespace brambling

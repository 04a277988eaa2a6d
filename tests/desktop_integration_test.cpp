// The application on the desktop: a project file opened from the file
// manager or named on the command line starts the program with it loaded,
// as "プロジェクトを開く(&L)..." loads it; the MIME type recognises project
// files by their magic, not by the ".prj" ending; the desktop entry is
// valid and opens them.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMimeDatabase>
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "model/page_store.h"
#include "model/project.h"
#include "model/project_file.h"
#include "platform/host_paths.h"
#include "support/edit_fixtures.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"
#include "support/widget_fixtures.h"
#include "ui/app/main_window.h"

namespace brambling {
namespace {

namespace fs = std::filesystem;
using test::Find;

// A project of three title-menu pages, saved at hostPath.
void SaveThreePages(const std::string& hostPath) {
  std::unique_ptr<Project> project = test::ProjectWithPages({{}, {}, {}});
  ASSERT_EQ(WriteProjectFile(*project, hostPath), kProjectFileOk);
}

std::string Text(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DesktopIntegration, OpeningAProjectFileLoadsItAsTheProjectMenuDoes) {
  test::TestApplication();
  test::TempFolder home;
  const HostContext host = *HostContext::Create(home.path());
  SaveThreePages(home / "three.prj");

  // Through the menu, the chooser answering with the file.
  auto byMenu = NewZeroedProject();
  ApplyStartupDefaults(*byMenu, host.programDirectory.dos.c_str());
  test::RecordingSink sink;
  MainWindowOptions options;
  options.messages = &sink;
  options.chooseProjectToOpen = [&](QWidget*, const QString&) { return QString::fromStdString(home / "three.prj"); };
  MainWindow menuWindow(*byMenu, host, options);
  Find<QAction>(&menuWindow, "id101")->trigger();

  // By name, as the command line and the file manager hand it over.
  auto byName = NewZeroedProject();
  ApplyStartupDefaults(*byName, host.programDirectory.dos.c_str());
  MainWindow nameWindow(*byName, host, options);
  EXPECT_TRUE(nameWindow.OpenProjectFile(QString::fromStdString(home / "three.prj")));
  EXPECT_EQ(Find<QLabel>(&nameWindow, "id1001")->text(), "3");
  EXPECT_TRUE(test::Bytes(*byName) == test::Bytes(*byMenu));
  EXPECT_TRUE(sink.messages.empty());

  // A file that is not a project: the open's own message, nothing loaded.
  test::WriteFile(home / "notes.prj", "just some notes");
  EXPECT_FALSE(nameWindow.OpenProjectFile(QString::fromStdString(home / "notes.prj")));
  EXPECT_EQ(sink.messages.size(), 1u);
  EXPECT_EQ(byName->pageCount, 3);
}

TEST(DesktopIntegration, TheCommandLineStartsTheApplicationOnAProjectFile) {
  test::TempFolder home;
  SaveThreePages(home / "three.prj");
  // The application starts and stays up (a command would have ended).
  QProcess program;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(environment);
  program.start(BRAMBLING_EXE,
                {"--home", QString::fromStdString(home.path()), QString::fromStdString(home / "three.prj")});
  ASSERT_TRUE(program.waitForStarted());
  EXPECT_FALSE(program.waitForFinished(1500)) << program.readAllStandardError().toStdString();
  program.kill();
  program.waitForFinished();

  // A word that is neither a command nor a file stays a usage error.
  const test::CommandResult unknown = test::RunCommand(std::string(BRAMBLING_EXE) + " nosuchcommand");
  EXPECT_EQ(unknown.exitCode, 2);
  EXPECT_NE(unknown.err.find("unknown command 'nosuchcommand'"), std::string::npos) << unknown.err;
}

TEST(DesktopIntegration, TheMimeTypeMatchesTheProjectMagicNotTheEnding) {
  test::TempFolder data;
  fs::create_directories(data / "mime/packages");
  fs::copy_file(fs::path(BRAMBLING_SOURCE_DIR) / "data/brambling-project.xml", data / "mime/packages/brambling.xml");
  const test::CommandResult update = test::RunCommand("update-mime-database " + (data / "mime") + " 2>&1");
  ASSERT_EQ(update.exitCode, 0) << update.out;
  EXPECT_NE(Text(data / "mime/types"), "");
  EXPECT_NE(Text(data / "mime/types").find("application/x-brambling-project"), std::string::npos);

  // Qt reads the same database the file manager does.
  setenv("XDG_DATA_HOME", data.path().c_str(), 1);
  SaveThreePages(data / "renamed.dat");
  std::string older(Text(data / "renamed.dat"));
  older.replace(9, 4, "0120");
  test::WriteFile(data / "older", older);
  test::WriteFile(data / "notes.prj", "a projection, or some notes\n");
  const QMimeDatabase mime;
  EXPECT_EQ(mime.mimeTypeForFile(QString::fromStdString(data / "renamed.dat")).name(),
            "application/x-brambling-project");
  EXPECT_EQ(mime.mimeTypeForFile(QString::fromStdString(data / "older")).name(), "application/x-brambling-project");
  EXPECT_NE(mime.mimeTypeForFile(QString::fromStdString(data / "notes.prj")).name(), "application/x-brambling-project");
}

TEST(DesktopIntegration, TheDesktopEntryIsValidAndOpensProjectFiles) {
  const std::string entry = std::string(BRAMBLING_SOURCE_DIR) + "/data/brambling.desktop";
  const test::CommandResult validate = test::RunCommand("desktop-file-validate " + entry + " 2>&1");
  EXPECT_EQ(validate.exitCode, 0) << validate.out;
  const std::string text = Text(entry);
  EXPECT_NE(text.find("\nExec=brambling %f\n"), std::string::npos);
  EXPECT_NE(text.find("\nMimeType=application/x-brambling-project;\n"), std::string::npos);
}

}  // namespace
}  // namespace brambling

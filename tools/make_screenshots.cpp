// Takes the screenshots of docs/screenshots on an X display of 1024 x 768:
// the editor on the example's first page with a menu button selected, and
// the findings window of the check on the example with one button aimed at
// a missing title. Run it through scripts/screenshots.sh (xvfb-run and
// ImageMagick's import), then look at the pictures and commit them:
//   build/make_screenshots docs/screenshots
#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QThread>
#include <cstdio>
#include <filesystem>
#include <string>

#include "disc/disc_check.h"
#include "edit/document.h"
#include "model/example_project.h"
#include "model/font_list.h"
#include "model/page_store.h"
#include "model/project.h"
#include "platform/host_paths.h"
#include "ui/app/check_window.h"
#include "ui/editor/menu_editor_window.h"

namespace {

using namespace brambling;

// The whole screen into path, once the window has been drawn.
bool Shoot(QWidget& window, const std::string& path) {
  window.move(0, 0);
  window.show();
  window.raise();
  window.activateWindow();
  for (int i = 0; i < 40; ++i) {
    QApplication::processEvents();
    QThread::msleep(25);
  }
  const int status = QProcess::execute("import", {"-window", "root", QString::fromStdString(path)});
  if (status != 0) std::fprintf(stderr, "make_screenshots: import failed for %s\n", path.c_str());
  return status == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_screenshots FOLDER\n");
    return 2;
  }
  QApplication application(argc, argv);
  const std::string folder = std::filesystem::absolute(argv[1]).string();
  std::filesystem::create_directories(folder);
  const std::filesystem::path home = std::filesystem::temp_directory_path() / "brambling-screenshots";
  std::filesystem::create_directories(home);
  std::optional<HostContext> host = HostContext::Create(home.string());
  if (!host) return 1;
  std::unique_ptr<Project> project = NewZeroedProject();
  ApplyStartupDefaults(*project, host->programDirectory.dos.c_str());
  LoadFontList(*project, host->programDirectory.host);
  if (MakeExampleProject(*project) != 0) return 1;
  const std::string picture = (home / "EXAMPLE.BMP").string();
  if (WriteExampleBackground(picture)) UseExampleBackground(*project, *host->drives.ToDos(picture));

  bool ok = true;
  {
    Document document(*project);
    MenuEditorWindowOptions options;
    options.selectKind = ItemKind::MenuButton;
    options.selectIndex = 0;
    MenuEditorWindow editor(nullptr, document, 0, *host, options);
    ok = Shoot(editor, folder + "/editor_selection.png") && ok;
  }
  {
    // One button of the first page aimed at a title the disc lacks.
    SlotCommand& command = project->slotCommand[FirstSlotOf(*project, 0) + kMenuSlotBase + 1];
    command = SlotCommand{};
    command.category = PlayTitle;
    command.parameter1 = 40;
    CheckWindow check(
        nullptr, [&] { return CheckProject(*project, *host); }, [](const CheckFinding&) {});
    ok = Shoot(check, folder + "/check_window.png") && ok;
  }
  return ok ? 0 : 1;
}

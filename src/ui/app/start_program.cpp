#include "ui/app/start_program.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

#include "model/font_list.h"
#include "model/preferences.h"
#include "model/project.h"
#include "platform/host_paths.h"
#include "platform/install_paths.h"
#include "platform/runtime_folder.h"
#include "ui/app/main_window.h"
#include "ui/app/splash_window.h"

namespace brambling {

int StartProgram(int argc, char** argv, const std::optional<std::string>& homeOption,
                 const std::optional<std::string>& projectFile) {
  EnsureRuntimeFolder();
  QApplication application(argc, argv);
  QApplication::setApplicationName("brambling");
  QGuiApplication::setDesktopFileName("brambling");
  // The program speaks Japanese whatever the desktop's language: Qt's own
  // texts (message box buttons, file dialogs) too, when installed.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale(QLocale::Japanese, QLocale::Japan), "qtbase", "_",
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QApplication::installTranslator(&qtTexts);

  std::optional<HostContext> host = HostContext::Create(homeOption);
  if (!host) {
    std::fprintf(stderr, "brambling: no program directory can be used%s%s\n", homeOption ? ": " : "",
                 homeOption.value_or("").c_str());
    return 1;
  }
  const std::string& folder = host->programDirectory.host;
  std::unique_ptr<Project> project = NewZeroedProject();
  ApplyStartupDefaults(*project, host->programDirectory.dos.c_str());
  LoadFontList(*project, folder);
  ReadPreferences(*project, PreferencesFilePath(folder));
  MainWindowOptions options;
  options.debugLog = DetectDebugLog(folder);

  if (auto icon = FindInstalledFile(folder, "brambling.png"))
    QApplication::setWindowIcon(QIcon(QString::fromStdString(*icon)));
  MainWindow window(*project, *host, options);
  ShowSplash(LoadSplashImage(FindInstalledFile(folder, "LOGO.BMP").value_or("")));
  window.CentreOnScreen();
  window.show();
  if (projectFile) window.OpenProjectFile(QFileInfo(QFile::decodeName(projectFile->c_str())).absoluteFilePath());
  return QApplication::exec();
}

}  // namespace brambling

#include "ui/app/menu_editor_hook.h"

#include "edit/document.h"
#include "ui/app/main_window.h"
#include "ui/editor/menu_editor_window.h"

namespace brambling {

// One editing session is one document: its steps are undone within the
// editor; the page the main window made for it stays.
void OpenMenuEditor(QWidget* mainWindow, Project& project, const HostContext& host, MessageSink& messages, int page) {
  if (page < 0 || page >= project.pageCount) return;
  Document document(project);
  MenuEditorWindowOptions options;
  options.messages = &messages;
  if (auto* main = dynamic_cast<MainWindow*>(mainWindow)) {
    // The main window's own message boxes would stand over the main window:
    // the editor shows its own over itself.
    options.messages = main->options().messages;
    options.jpegModulePath = main->options().jpegModulePath;
    options.run = &main->run();
  }
  MenuEditorWindow window(mainWindow, document, page, host, options);
  window.exec();
}

}  // namespace brambling

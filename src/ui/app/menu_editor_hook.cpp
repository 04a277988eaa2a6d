#include "ui/app/menu_editor_hook.h"

#include "edit/document.h"
#include "ui/app/main_window.h"
#include "ui/editor/menu_editor_window.h"

namespace brambling {

void OpenMenuEditor(QWidget* mainWindow, Document& document, const HostContext& host, MessageSink& messages, int page,
                    ItemKind selectKind, int selectIndex) {
  if (page < 0 || page >= document.project().pageCount) return;
  MenuEditorWindowOptions options;
  options.messages = &messages;
  options.selectKind = selectKind;
  options.selectIndex = selectIndex;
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

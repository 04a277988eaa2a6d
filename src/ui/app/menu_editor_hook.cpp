#include "ui/app/menu_editor_hook.h"

namespace brambling {

void OpenMenuEditor(QWidget*, Project&, const HostContext&, MessageSink&, int) {}

}  // namespace brambling

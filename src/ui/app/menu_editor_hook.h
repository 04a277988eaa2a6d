// Where the main window hands a menu to the menu page editor; the main
// window refreshes its counts when the editor has closed.
#pragma once

#include "base/message_sink.h"
#include "model/project.h"
#include "platform/host_paths.h"

class QWidget;

namespace brambling {

// Runs the editor modally on the menu of page, showing page first: the
// menu's first page from its "編集" button, a finding's own page from the
// check.
void OpenMenuEditor(QWidget* mainWindow, Project& project, const HostContext& host, MessageSink& messages, int page);

}  // namespace brambling

// Where the main window hands a menu to the menu page editor; the main
// window refreshes its counts when the editor has closed.
#pragma once

#include "base/message_sink.h"
#include "edit/document.h"
#include "edit/hit_testing.h"
#include "model/project.h"
#include "platform/host_paths.h"

class QWidget;

namespace brambling {

// Runs the editor modally on the menu of page, showing page first: the
// menu's first page from its "編集" button, a finding's own page (and its
// item selected) from the check. The document is the open project's: its
// undo and redo outlast the editor.
void OpenMenuEditor(QWidget* mainWindow, Document& document, const HostContext& host, MessageSink& messages, int page,
                    ItemKind selectKind = ItemKind::None, int selectIndex = -1);

}  // namespace brambling

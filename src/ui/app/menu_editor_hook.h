// Where the main window hands a menu to the menu page editor; the main
// window refreshes its counts when the editor has closed.
#pragma once

#include "base/message_sink.h"
#include "model/project.h"
#include "platform/host_paths.h"

class QWidget;

namespace brambling {

// Runs the editor modally on page (the menu's first page) of project.
void OpenMenuEditor(QWidget* mainWindow, Project& project, const HostContext& host, MessageSink& messages, int page);

// Runs the editor modally on the menu whose first page is firstPage, with
// page (one of that menu's pages) shown first: a finding of the check opens
// the page it is about.
void OpenMenuEditorOnPage(QWidget* mainWindow, Project& project, const HostContext& host, MessageSink& messages,
                          int firstPage, int page);

}  // namespace brambling

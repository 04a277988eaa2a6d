#include "ui/editor/qt_dialog_host.h"

namespace brambling {

QtDialogHost::QtDialogHost(QWidget* parent, const HostContext& host, MessageSink& messages)
    : parent_(parent), host_(host), messages_(messages) {}

bool QtDialogHost::Run(DialogRequest<PageBackgroundDialogValues>&) { return false; }
bool QtDialogHost::Run(DialogRequest<LabelDialogValues>&) { return false; }
bool QtDialogHost::Run(DialogRequest<MenuButtonDialogValues>&) { return false; }
bool QtDialogHost::Run(DialogRequest<LinkButtonDialogValues>&) { return false; }
bool QtDialogHost::Run(DialogRequest<SeveralButtonsDialogValues>&) { return false; }
bool QtDialogHost::Run(DialogRequest<FlowInDialogValues>&) { return false; }
bool QtDialogHost::Run(DialogRequest<CommandDialogModel>&) { return false; }

}  // namespace brambling

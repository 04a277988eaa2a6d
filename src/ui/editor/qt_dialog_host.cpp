#include "ui/editor/qt_dialog_host.h"

#include "ui/editor/command_dialog.h"
#include "ui/editor/flow_in_dialog.h"
#include "ui/editor/label_dialog.h"
#include "ui/editor/link_button_dialog.h"
#include "ui/editor/menu_button_dialog.h"
#include "ui/editor/page_background_dialog.h"
#include "ui/editor/several_buttons_dialog.h"

namespace brambling {
namespace {

bool Accepted(QDialog& dialog) { return dialog.exec() == QDialog::Accepted; }

}  // namespace

QtDialogHost::QtDialogHost(QWidget* parent, const HostContext& host, MessageSink& messages)
    : parent_(parent), host_(host), messages_(messages) {}

bool QtDialogHost::Run(DialogRequest<PageBackgroundDialogValues>& request) {
  PageBackgroundDialog dialog(parent_, request, host_);
  return Accepted(dialog);
}

bool QtDialogHost::Run(DialogRequest<LabelDialogValues>& request) {
  LabelDialog dialog(parent_, request, host_);
  return Accepted(dialog);
}

bool QtDialogHost::Run(DialogRequest<MenuButtonDialogValues>& request) {
  MenuButtonDialog dialog(parent_, request);
  return Accepted(dialog);
}

bool QtDialogHost::Run(DialogRequest<LinkButtonDialogValues>& request) {
  LinkButtonDialog dialog(parent_, request);
  return Accepted(dialog);
}

bool QtDialogHost::Run(DialogRequest<SeveralButtonsDialogValues>& request) {
  SeveralButtonsDialog dialog(parent_, request);
  return Accepted(dialog);
}

bool QtDialogHost::Run(DialogRequest<FlowInDialogValues>& request) {
  FlowInDialog dialog(parent_, request, host_);
  return Accepted(dialog);
}

bool QtDialogHost::Run(DialogRequest<CommandDialogModel>& request) {
  CommandDialog dialog(parent_, request, messages_);
  return Accepted(dialog);
}

}  // namespace brambling

// The editor's dialogs as Qt dialogs: each Run shows the matching QDialog
// modally over parent with the request's title and values; "設定(&S)" calls
// the request's submit, which closes the dialog only when it answers true.
#pragma once

#include "base/message_sink.h"
#include "edit/dialog_host.h"
#include "platform/host_paths.h"

class QWidget;

namespace brambling {

class QtDialogHost : public DialogHost {
 public:
  QtDialogHost(QWidget* parent, const HostContext& host, MessageSink& messages);

  bool Run(DialogRequest<PageBackgroundDialogValues>& request) override;
  bool Run(DialogRequest<LabelDialogValues>& request) override;
  bool Run(DialogRequest<MenuButtonDialogValues>& request) override;
  bool Run(DialogRequest<LinkButtonDialogValues>& request) override;
  bool Run(DialogRequest<SeveralButtonsDialogValues>& request) override;
  bool Run(DialogRequest<FlowInDialogValues>& request) override;
  bool Run(DialogRequest<CommandDialogModel>& request) override;

 private:
  QWidget* parent_;
  const HostContext& host_;
  MessageSink& messages_;
};

}  // namespace brambling

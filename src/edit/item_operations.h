// The item operations of the page shown in the editor, each as its context
// menu starts it: labels, menu buttons and link buttons added, inserted,
// edited and deleted with their limits, questions and messages; the label
// tools (align, attributes, names, flow-in, aspect); the menu-button tools;
// the command dialogs. Operations that need details open their dialog
// through the DialogHost.
#pragma once

#include <string>

#include "base/message_sink.h"
#include "edit/dialog_host.h"
#include "edit/edit_commands.h"
#include "edit/repaint_plan.h"
#include "model/project.h"
#include "platform/host_paths.h"

namespace brambling {

struct EditContext {
  Project& project;
  int page;
  MessageSink& sink;
  DialogHost& dialogs;
  const DriveMap& drives;
};

// keep false: refused or cancelled; the document puts back every byte the
// operation changed (an insertion made before its dialog opened included).
struct OperationResult {
  bool keep = false;
  RepaintLevel level = RepaintLevel::Nothing;
};
inline OperationResult Kept(RepaintLevel level) { return {true, level}; }
inline OperationResult NotKept() { return {}; }

// item: the clicked item (its index within its kind); -1 for page-menu entries.
OperationResult RunItemOperation(EditCommand command, int item, EditContext& context);

// The undo step's name of a command on item: its menu text without "...".
std::string ItemOperationLabel(const MenuPage& page, EditCommand command, int item);

// --- One per kind (item_operations.cpp dispatches) --------------------------

OperationResult EditLabel(EditContext& c, int n);
OperationResult InsertLabel(EditContext& c, int n);  // n = -1 appends
OperationResult DeleteLabel(EditContext& c, int n);
OperationResult AlignLabels(EditContext& c);
OperationResult MovePictureLabelsUnderButtons(EditContext& c);
OperationResult SameLabelAttributes(EditContext& c, int n, bool pictureGroupOnly);
OperationResult FlowInLabels(EditContext& c, int n, bool oneLabel);
OperationResult DeleteLabelNames(EditContext& c, int n);
OperationResult LabelAspectFix(EditContext& c, int n);

OperationResult EditMenuButton(EditContext& c, int n);
OperationResult InsertMenuButton(EditContext& c, int n);  // n = -1 appends
OperationResult DeleteMenuButton(EditContext& c, int n);
OperationResult AddSeveralMenuButtons(EditContext& c, int n);
OperationResult DeleteSeveralMenuButtons(EditContext& c, int n);
OperationResult FlowInMenuButtonNames(EditContext& c, int n);
OperationResult DeleteMenuButtonNames(EditContext& c);
OperationResult MenuButtonAspectFix(EditContext& c);

OperationResult EditLinkButton(EditContext& c, int n);
OperationResult InsertLinkButton(EditContext& c, int n);  // n = -1 appends
OperationResult DeleteLinkButton(EditContext& c, int n);

OperationResult ButtonCommands(EditContext& c, CommandDialogKind kind, int n);
OperationResult PageBackground(EditContext& c);

}  // namespace brambling

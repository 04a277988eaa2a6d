// Fixtures of the editing tests: projects with pages, a dialog host that
// answers from a script and records what was opened, and CP932 helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/sjis.h"
#include "edit/dialog_host.h"
#include "model/page_store.h"
#include "model/project.h"
#include "platform/host_paths.h"

namespace brambling::test {

inline std::string Cp932(const std::string& utf8) { return Utf8ToCp932(utf8).value_or("?"); }
inline std::string Utf8(std::string_view cp932) { return Cp932ToUtf8Lossy(cp932); }
inline std::string SlotText(const Project& p, int slot) { return Utf8(FieldText(p.slotText[slot])); }
inline std::string Bytes(const Project& p) { return std::string(reinterpret_cast<const char*>(&p), sizeof p); }

// Start-up defaults and one page per menu given, in store order.
struct MenuSpec {
  int domain = TitleMenu;
  int vtsIndex = 0;
  int kind = KindRoot;
};
inline std::unique_ptr<Project> ProjectWithPages(std::initializer_list<MenuSpec> pages) {
  auto p = NewZeroedProject();
  ApplyStartupDefaults(*p, "C:\\");
  for (const MenuSpec& m : pages) EXPECT_EQ(InsertPage(*p, p->pageCount, m.domain, m.vtsIndex, m.kind), 0);
  return p;
}

struct OpenedDialog {
  DialogKind kind;
  std::string title;
  int page;
  int item;
};

// Each Run takes the next answer for its kind of values; without one the
// dialog is cancelled. An answer may change the values and call submit as
// the dialog would; it returns what the dialog returns.
class ScriptedDialogs : public DialogHost {
 public:
  template <class Values>
  using Answer = std::function<bool(DialogRequest<Values>&)>;

  // OK with the values changed by edit (submit must accept them).
  template <class Values>
  void Ok(std::function<void(Values&)> edit = {}) {
    Queue<Values>().push_back([edit](DialogRequest<Values>& r) {
      if (edit) edit(r.values);
      return r.submit(r.values);
    });
  }
  template <class Values>
  void Cancel() {
    Queue<Values>().push_back([](DialogRequest<Values>&) { return false; });
  }
  template <class Values>
  void Script(Answer<Values> answer) {
    Queue<Values>().push_back(std::move(answer));
  }

  bool Run(DialogRequest<PageBackgroundDialogValues>& r) override { return Answer_(r); }
  bool Run(DialogRequest<LabelDialogValues>& r) override { return Answer_(r); }
  bool Run(DialogRequest<MenuButtonDialogValues>& r) override { return Answer_(r); }
  bool Run(DialogRequest<LinkButtonDialogValues>& r) override { return Answer_(r); }
  bool Run(DialogRequest<SeveralButtonsDialogValues>& r) override { return Answer_(r); }
  bool Run(DialogRequest<FlowInDialogValues>& r) override { return Answer_(r); }
  bool Run(DialogRequest<CommandDialogModel>& r) override { return Answer_(r); }

  std::vector<OpenedDialog> opened;
  // Without a scripted answer: OK with the values as opened (else Cancel).
  bool okWhenUnscripted = false;

 private:
  template <class Values>
  std::deque<Answer<Values>>& Queue() {
    static_assert(sizeof(Values) > 0);
    if constexpr (std::is_same_v<Values, PageBackgroundDialogValues>) return background_;
    if constexpr (std::is_same_v<Values, LabelDialogValues>) return label_;
    if constexpr (std::is_same_v<Values, MenuButtonDialogValues>) return menu_;
    if constexpr (std::is_same_v<Values, LinkButtonDialogValues>) return link_;
    if constexpr (std::is_same_v<Values, SeveralButtonsDialogValues>) return several_;
    if constexpr (std::is_same_v<Values, FlowInDialogValues>) return flowIn_;
    if constexpr (std::is_same_v<Values, CommandDialogModel>) return commands_;
  }
  template <class Values>
  bool Answer_(DialogRequest<Values>& r) {
    opened.push_back({r.kind, r.title, r.page, r.item});
    auto& queue = Queue<Values>();
    if (queue.empty()) return okWhenUnscripted && r.submit(r.values);
    Answer<Values> answer = std::move(queue.front());
    queue.pop_front();
    return answer(r);
  }

  std::deque<Answer<PageBackgroundDialogValues>> background_;
  std::deque<Answer<LabelDialogValues>> label_;
  std::deque<Answer<MenuButtonDialogValues>> menu_;
  std::deque<Answer<LinkButtonDialogValues>> link_;
  std::deque<Answer<SeveralButtonsDialogValues>> several_;
  std::deque<Answer<FlowInDialogValues>> flowIn_;
  std::deque<Answer<CommandDialogModel>> commands_;
};

}  // namespace brambling::test

#include "edit/document.h"
#include "edit/item_operations.h"
#include "edit/menu_editor.h"
#include "support/outside_program.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/test_files.h"

namespace brambling::test {

// A project, a home folder for the drive map (C: is the folder), the
// document, a recording sink that answers questions with answer, scripted
// dialogs and an editor on page `page` of its menu.
struct EditorBench {
  explicit EditorBench(std::initializer_list<MenuSpec> pages, int page = 0, MessageAnswer answer = MessageAnswer::Yes)
      : project(ProjectWithPages(pages)),
        drives(DriveMap::Load(home.path(), home.slash())),
        document(*project),
        sink(answer),
        editor(document, MenuOf(project->pages[page]), page, sink, dialogs, drives) {}

  MenuPage& page() { return project->pages[editor.currentPage()]; }
  int Slot(int position) { return FirstSlotOf(*project, editor.currentPage()) + position; }
  // A file in the home folder, and its DOS name.
  std::string File(const std::string& name, const std::string& bytes) {
    WriteFile(home / name, bytes);
    return "C:\\" + name;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const RecordedMessage& m : sink.messages) texts.push_back(m.text);
    return texts;
  }

  TempFolder home;
  std::unique_ptr<Project> project;
  DriveMap drives;
  Document document;
  RecordingSink sink;
  ScriptedDialogs dialogs;
  MenuEditor editor;
};

}  // namespace brambling::test

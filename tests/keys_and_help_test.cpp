// The keyboard across the application: Alt+H opens the help as the button
// "ﾍﾙﾌﾟ(&H)" does, and no other window gives two controls the same
// mnemonic; the help opens in the program's own window when no browser
// answers, and the page describes the program as it is.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <map>

#include "edit/background_dialog_values.h"
#include "edit/button_dialog_values.h"
#include "edit/command_dialog_values.h"
#include "edit/document.h"
#include "edit/label_dialog_values.h"
#include "edit/small_dialog_values.h"
#include "model/project.h"
#include "platform/host_paths.h"
#include "support/edit_fixtures.h"
#include "support/recorders.h"
#include "support/temp_folder.h"
#include "support/widget_fixtures.h"
#include "ui/app/check_window.h"
#include "ui/app/help_window.h"
#include "ui/app/main_feature_dialog.h"
#include "ui/app/main_window.h"
#include "ui/app/options_dialog.h"
#include "ui/app/path_choosers.h"
#include "ui/app/progress_window.h"
#include "ui/editor/command_dialog.h"
#include "ui/editor/flow_in_dialog.h"
#include "ui/editor/label_dialog.h"
#include "ui/editor/link_button_dialog.h"
#include "ui/editor/menu_button_dialog.h"
#include "ui/editor/menu_editor_window.h"
#include "ui/editor/page_background_dialog.h"
#include "ui/editor/several_buttons_dialog.h"

namespace brambling {
namespace {

namespace fs = std::filesystem;
using test::Find;

// The letter after a single "&" of a text, upper-cased; 0 without one.
QChar MnemonicOf(const QString& text) {
  for (int i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    return text[i + 1].toUpper();
  }
  return QChar();
}

// Every mnemonic one key press of the window reaches, with the texts that
// hold it: its buttons, labels with a buddy, frames and the menu bar's
// menus; and, one list per menu, the entries of each open menu.
std::vector<std::map<QChar, QStringList>> MnemonicsOf(QWidget* window) {
  std::vector<std::map<QChar, QStringList>> scopes(1);
  auto note = [](std::map<QChar, QStringList>& scope, const QString& text) {
    if (const QChar key = MnemonicOf(text); !key.isNull()) scope[key] << text;
  };
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) note(scopes[0], button->text());
  for (QLabel* label : window->findChildren<QLabel*>())
    if (label->buddy()) note(scopes[0], label->text());
  for (QGroupBox* frame : window->findChildren<QGroupBox*>()) note(scopes[0], frame->title());
  for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
    for (QAction* menu : bar->actions()) {
      note(scopes[0], menu->text());
      if (!menu->menu()) continue;
      std::map<QChar, QStringList>& entries = scopes.emplace_back();
      for (QAction* entry : menu->menu()->actions()) note(entries, entry->text());
    }
  }
  return scopes;
}

// The keys two or more texts of one scope hold, as "H: ﾍﾙﾌﾟ(&H) ﾍﾙﾌﾟ(&H)".
QStringList ClashesOf(QWidget* window) {
  QStringList clashes;
  for (const auto& scope : MnemonicsOf(window))
    for (const auto& [key, texts] : scope)
      if (texts.size() > 1) clashes << QString("%1: %2").arg(key).arg(texts.join(' '));
  return clashes;
}

class KeysAndHelpTest : public ::testing::Test {
 protected:
  KeysAndHelpTest() : host_(*HostContext::Create(home_.path())) {
    test::TestApplication();
    fs::copy_file(fs::path(BRAMBLING_SOURCE_DIR) / "data" / "README.HTM", home_ / "README.HTM");
    project_ = test::ProjectWithPages({{}});
  }
  std::unique_ptr<MainWindow> NewMainWindow(std::function<bool(const QUrl&)> browser) {
    MainWindowOptions options;
    options.messages = &sink_;
    options.jpegModulePath = BRAMBLING_BL_EXT;
    options.openInBrowser = std::move(browser);
    auto window = std::make_unique<MainWindow>(*project_, host_, options);
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return window;
  }

  test::TempFolder home_;
  HostContext host_;
  std::unique_ptr<Project> project_;
  test::RecordingSink sink_;
};

TEST_F(KeysAndHelpTest, AltHOpensTheHelpAsTheButtonDoes) {
  QList<QUrl> opened;
  auto window = NewMainWindow([&](const QUrl& page) {
    opened << page;
    return true;
  });
  QTest::mouseClick(Find<QAbstractButton>(window.get(), "id121"), Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], QUrl::fromLocalFile(QString::fromStdString(home_ / "README.HTM")));
  // Pressed again and again: every press opens the help, none only moves
  // the focus or opens the menu.
  for (int press = 2; press <= 4; ++press) {
    QTest::keyClick(window->windowHandle(), Qt::Key_H, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.size() == press; }, 1000)) << "press " << press;
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  }
  EXPECT_EQ(opened.size(), 4);
  // The menu entry too.
  Find<QAction>(window.get(), "id1910")->trigger();
  EXPECT_EQ(opened.size(), 5);
}

TEST_F(KeysAndHelpTest, WithoutABrowserTheHelpOpensInTheProgramsOwnWindow) {
  auto window = NewMainWindow([](const QUrl&) { return false; });
  QTest::keyClick(window->windowHandle(), Qt::Key_H, Qt::AltModifier);
  QTextBrowser* browser = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    browser = window->findChild<QTextBrowser*>("helpBrowser");
    return browser && browser->isVisible();
  }));
  EXPECT_EQ(browser->window()->windowTitle(), "ﾍﾙﾌﾟ");
  const QString page = browser->toPlainText();
  EXPECT_TRUE(page.contains("Brambling Ver 1.40"));
  // Once open, the same window comes up again.
  QTest::mouseClick(Find<QAbstractButton>(window.get(), "id121"), Qt::LeftButton);
  EXPECT_EQ(window->findChildren<QTextBrowser*>("helpBrowser").size(), 1);
}

// The help page as the program now is.
TEST(HelpPage, DescribesTheEditorTheCheckThePreviewUndoAndTheCommandLine) {
  std::ifstream file(fs::path(BRAMBLING_SOURCE_DIR) / "data" / "README.HTM");
  const std::string page((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(page.find("まだありません"), std::string::npos);
  for (const char* words :
       {"メニュー編集画面", "矢印キー", "Delete", "Esc", "点検", "ページ 1（タイトルメニュー 1/2）", "メニューボタン 3",
        "ディスクのプレビュー", "元に戻す", "Ctrl+Z", "brambling check", "brambling play", "brambling export",
        "brambling import", "brambling 作品.prj", "~/", "Alt+H"}) {
    SCOPED_TRACE(words);
    EXPECT_NE(page.find(words), std::string::npos);
  }
}

TEST_F(KeysAndHelpTest, NoWindowGivesTwoControlsTheSameMnemonic) {
  auto main = NewMainWindow([](const QUrl&) { return true; });
  // The one pair the windows are given: the button and the menu "ﾍﾙﾌﾟ(&H)", which act
  // alike (above).
  EXPECT_EQ(ClashesOf(main.get()), QStringList{"H: ﾍﾙﾌﾟ(&H) ﾍﾙﾌﾟ(&H)"});

  // The document outlives the windows over it (the editor leaves its view
  // on the document when it closes).
  Document document(*project_);
  std::vector<std::pair<const char*, std::unique_ptr<QWidget>>> windows;
  MenuEditorWindowOptions editorOptions;
  editorOptions.messages = &sink_;
  editorOptions.jpegModulePath = BRAMBLING_BL_EXT;
  windows.emplace_back("editor", std::make_unique<MenuEditorWindow>(nullptr, document, 0, host_, editorOptions));
  windows.emplace_back("check", std::make_unique<CheckWindow>(
                                    nullptr, [] { return std::vector<CheckFinding>{}; }, [](const CheckFinding&) {}));
  windows.emplace_back("folder chooser",
                       std::make_unique<PathChooserDialog>(nullptr, "t", PathChooserModel::ForFolders(host_), "C:\\"));
  windows.emplace_back("file chooser", std::make_unique<PathChooserDialog>(
                                           nullptr, "t", PathChooserModel::ForFiles(host_, "*.JPG", "*.BMP"), "C:\\"));
  windows.emplace_back("main feature", std::make_unique<MainFeatureDialog>(nullptr, *project_, host_, sink_));
  windows.emplace_back("options", std::make_unique<OptionsDialog>(nullptr, *project_));
  BuildRun run;
  windows.emplace_back("progress", std::make_unique<BuildProgressWindow>(main.get(), run));
  windows.emplace_back("help", std::make_unique<HelpWindow>(nullptr, QString::fromStdString(home_ / "README.HTM")));

  DialogRequest<LabelDialogValues> label{DialogKind::Label, "l", 0, 0, LabelValuesOf(*project_, 0, 0), {}};
  windows.emplace_back("label", std::make_unique<LabelDialog>(nullptr, label, host_));
  DialogRequest<MenuButtonDialogValues> menuButtons{
      DialogKind::MenuButtons, "m", 0, 0, MenuButtonValuesOf(*project_, 0, 0), {}};
  windows.emplace_back("menu buttons", std::make_unique<MenuButtonDialog>(nullptr, menuButtons));
  DialogRequest<LinkButtonDialogValues> linkButtons{
      DialogKind::LinkButtons, "k", 0, 0, LinkButtonValuesOf(*project_, 0, 0), {}};
  windows.emplace_back("link buttons", std::make_unique<LinkButtonDialog>(nullptr, linkButtons));
  DialogRequest<PageBackgroundDialogValues> background{DialogKind::PageBackground,           "b", 0, -1,
                                                       PageBackgroundValuesOf(*project_, 0), {}};
  windows.emplace_back("background", std::make_unique<PageBackgroundDialog>(nullptr, background, host_));
  DialogRequest<CommandDialogModel> commands{DialogKind::MenuButtonCommands,
                                             "c",
                                             0,
                                             0,
                                             CommandDialogModel(*project_, CommandDialogKind::MenuButtons, 0, 0),
                                             {}};
  windows.emplace_back("commands", std::make_unique<CommandDialog>(nullptr, commands, sink_));
  DialogRequest<FlowInDialogValues> flowIn{DialogKind::MenuButtonFlowIn, "f", 0, 0, {"", true, false}, {}};
  windows.emplace_back("flow-in", std::make_unique<FlowInDialog>(nullptr, flowIn, host_));
  DialogRequest<SeveralButtonsDialogValues> several{DialogKind::SeveralMenuButtons, "s", 0, 0, {true, 4, 0}, {}};
  windows.emplace_back("several buttons", std::make_unique<SeveralButtonsDialog>(nullptr, several));

  for (const auto& [what, window] : windows) {
    SCOPED_TRACE(what);
    EXPECT_EQ(ClashesOf(window.get()), QStringList{});
  }
}

}  // namespace
}  // namespace brambling

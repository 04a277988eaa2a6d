// Message boxes as the user sees them: the title, icon, text and buttons of
// each kind, Esc answering No to a question.
#include "ui/app/qt_message_sink.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

#include "support/widget_fixtures.h"

namespace brambling {
namespace {

// What the box showed, copied while it is still open; the checks run after the sink's call has
// returned.
struct Seen {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

TEST(QtMessageSink, ShowsEachKindWithItsTitleIconAndButtons) {
  test::TestApplication();
  struct Case {
    // The lambdas capture nothing, so they convert to plain function pointers. Error and
    // Information give no answer here, so their lambdas set a to true after the call, which shows
    // that it came back.
    void (*show)(MessageSink&, bool& answer);
    const char* title;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    Qt::Key key;
    bool answer;
  } cases[] = {
      {[](MessageSink& s, bool& a) { a = s.AskYesNo("消しますか？\n<b>"); }, "確認", QMessageBox::Question,
       QMessageBox::Yes | QMessageBox::No, Qt::Key_Escape, false},
      {[](MessageSink& s, bool& a) { a = s.AskYesNo("消しますか？\n<b>"); }, "確認", QMessageBox::Question,
       QMessageBox::Yes | QMessageBox::No, Qt::Key_Return, true},
      {[](MessageSink& s, bool& a) {
         s.Error("消しますか？\n<b>");
         a = true;
       },
       "エラー", QMessageBox::Warning, QMessageBox::Ok, Qt::Key_Escape, true},
      {[](MessageSink& s, bool& a) {
         s.Information("消しますか？\n<b>");
         a = true;
       },
       "情報", QMessageBox::Information, QMessageBox::Ok, Qt::Key_Return, true},
  };
  for (const Case& c : cases) {
    QtMessageSink sink(nullptr);
    Seen seen;
    // Has to be set up before c.show, because a modal box holds that call until a key closes it.
    // The key is captured by value; seen is captured by reference and outlives the call.
    test::WhenModalOpens([&seen, key = c.key](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      // ASSERT_NE returns from the lambda only, not from the test.
      ASSERT_NE(box, nullptr);
      seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
      QTest::keyClick(box, key);
    });
    bool answer = false;
    c.show(sink, answer);
    EXPECT_EQ(seen.title, c.title);
    EXPECT_EQ(seen.text, "消しますか？\n<b>");  // plain text, line break kept
    EXPECT_EQ(seen.icon, c.icon) << c.title;
    EXPECT_EQ(seen.buttons, c.buttons) << c.title;
    EXPECT_EQ(answer, c.answer) << c.title;
  }
}

}  // namespace
}  // namespace brambling

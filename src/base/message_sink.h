// The one way the core shows a message: errors ("エラー", warning icon, OK),
// questions ("確認", question icon, Yes/No) and information ("情報").
// The GUI shows a message box, the command line prints, tests record.
#pragma once

#include <string>

namespace brambling {

enum class MessageIcon { Warning, Question, Information };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

inline constexpr const char* kErrorTitle = "エラー";
inline constexpr const char* kQuestionTitle = "確認";
inline constexpr const char* kInformationTitle = "情報";

class MessageSink {
 public:
  virtual ~MessageSink() = default;
  // title and text are UTF-8.
  virtual MessageAnswer Show(const std::string& title, MessageIcon icon, const std::string& text,
                             MessageButtons buttons) = 0;

  void Error(const std::string& text) { Show(kErrorTitle, MessageIcon::Warning, text, MessageButtons::Ok); }
  void Information(const std::string& text) {
    Show(kInformationTitle, MessageIcon::Information, text, MessageButtons::Ok);
  }
  bool AskYesNo(const std::string& text) {
    return Show(kQuestionTitle, MessageIcon::Question, text, MessageButtons::YesNo) == MessageAnswer::Yes;
  }
};

}  // namespace brambling

// Messages as modal message boxes over a parent window: errors "エラー" with
// the warning icon and OK, questions "確認" with the question icon and
// Yes/No (Esc answers No), information "情報".
#pragma once

#include "base/message_sink.h"

class QWidget;

namespace brambling {

class QtMessageSink : public MessageSink {
 public:
  explicit QtMessageSink(QWidget* parent) : parent_(parent) {}
  MessageAnswer Show(const std::string& title, MessageIcon icon, const std::string& text,
                     MessageButtons buttons) override;

 private:
  QWidget* parent_;
};

}  // namespace brambling

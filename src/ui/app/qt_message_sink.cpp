/*
 * Shows a message as a modal QMessageBox over the parent and returns the user's answer once the
 * box has closed.
 */
#include "ui/app/qt_message_sink.h"

#include <QMessageBox>
#include <QString>

namespace brambling {

MessageAnswer QtMessageSink::Show(const std::string& title, MessageIcon icon, const std::string& text,
                                  MessageButtons buttons) {
  QMessageBox box(parent_);
  box.setWindowTitle(QString::fromStdString(title));
  // Keeps text with angle brackets, in a file name for instance, from being read as rich text.
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(text));
  switch (icon) {
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
  }
  if (buttons == MessageButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    // Closing the box counts as the escape button, so it too returns No.
    return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
  }
  box.setStandardButtons(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  box.exec();
  return MessageAnswer::Ok;
}

}  // namespace brambling

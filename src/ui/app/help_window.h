// The program's own help window: README.HTM in a text browser, for a
// desktop where no browser answers. Links inside the page move within the
// window; links to the outside go to the desktop.
#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;

namespace brambling {

inline constexpr const char* kHelpWindowTitle = "ﾍﾙﾌﾟ";

class HelpWindow : public QDialog {
 public:
  // page: the host path of the help page.
  HelpWindow(QWidget* parent, const QString& page);

  QTextBrowser& browser() { return *browser_; }

 private:
  QTextBrowser* browser_;
};

}  // namespace brambling

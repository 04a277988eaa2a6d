#include "ui/app/path_choosers.h"

namespace brambling {

bool ChooseFolder(QWidget*, const HostContext&, const QString&, std::string&) { return false; }

bool ChooseFile(QWidget*, const HostContext&, const QString&, std::string&, const std::string&, const std::string&) {
  return false;
}

}  // namespace brambling

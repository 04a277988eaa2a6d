// "ﾊﾞｰｼﾞｮﾝ情報": the program's name and version; OK or Esc closes it.
#pragma once

class QWidget;

namespace brambling {

inline constexpr const char* kProgramCaption = "Brambling Ver 1.40  (Fernwayｼﾘｰｽﾞ)";

void RunVersionDialog(QWidget* parent);

}  // namespace brambling

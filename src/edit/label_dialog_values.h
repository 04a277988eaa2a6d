// The label dialog ("ラベル%u編集" / "ラベル%u追加"): one label's text,
// box, appearance and picture.
#pragma once

#include <optional>
#include <string>

#include "base/message_sink.h"
#include "edit/dialog_fields.h"
#include "edit/repaint_plan.h"
#include "model/project.h"
#include "platform/host_paths.h"

namespace brambling {

struct LabelDialogValues {
  std::string text;  // "ﾗﾍﾞﾙ名  ：", CP932, at most 511 bytes kept
  std::string x = "0", y = "0", width = "0", height = "0";
  AppearanceFields appearance;
  bool usePicture = false;  // "ラベル用背景画像(JPEG/BMP)使用"
  std::string picturePath;  // CP932

  bool PicturePathEnabled() const { return usePicture; }
  bool operator==(const LabelDialogValues&) const = default;
};

LabelDialogValues LabelValuesOf(const Project& project, int page, int label);

// "設定(&S)": with the picture box checked the path must be a full path of
// an existing file (else its message and nullopt: the dialog stays open) and
// becomes the label's picture; unchecked the stored path stays. The box
// passes through ClampLabelBox with the chosen size, the margin is limited to
// 0..width, and everything is stored. The level the repaint needs: 0 when
// the label showed or shows a picture, else 1.
std::optional<RepaintLevel> StoreLabel(const LabelDialogValues& values, Project& project, int page, int label,
                                       const DriveMap& drives, MessageSink& sink);

}  // namespace brambling

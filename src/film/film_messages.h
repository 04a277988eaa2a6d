// The texts the film helper's client says when the helper itself fails (the
// helper's own messages arrive on its standard error and pass through).
#pragma once

namespace brambling::film {

inline constexpr const char* kHelperNotFoundMessage = "映像ツールが見つかりません.";
inline constexpr const char* kHelperCannotStartMessage = "映像ツールが起動できません.";
inline constexpr const char* kHelperTimedOutMessage = "映像ツールが時間内に終わりません.";
inline constexpr const char* kHelperCrashedMessage = "映像ツールが異常終了しました.";
inline constexpr const char* kHelperCancelledMessage = "中止しました.";

}  // namespace brambling::film

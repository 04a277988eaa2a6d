// The command layer's texts beyond its category table (whose list words
// stay in kCategories, beside the codes they stand for).
#pragma once

namespace brambling {

// The text of a list that offers nothing (shown disabled).
inline constexpr const char* kNoParameterText = "－";
// A typed command code that is refused ("%d": the button's number).
inline constexpr const char* kCommandCodeErrorPattern = "コマンドコード（No.=%d）が正しくありません.";

}  // namespace brambling

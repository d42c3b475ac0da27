// JSON's short escapes, for the reader and the writer of this library alone.
#pragma once

#include <string_view>

namespace morv::json::detail {

// The letter after the backslash of each short escape, and the character that it stands for, at
// the same place. The writer uses all but the solidus, which it writes as itself; every other
// character that needs an escape it writes as \u and four lower-case hexadecimal digits.
inline constexpr std::u16string_view kShortEscapeLetters = u"\"\\/bfnrt";
inline constexpr std::u16string_view kShortEscapedCharacters = u"\"\\/\b\f\n\r\t";

}  // namespace morv::json::detail

// Trimming of what a user typed into a field.
#pragma once

#include <QString>

namespace morv {

// `text` without the white space at its ends (the ASCII controls U+0009 to U+000D, the space,
// U+0085, U+00A0, U+1680, U+2000 to U+200A, U+2028, U+2029, U+202F, U+205F, the ideographic space
// U+3000 and U+FEFF). White space inside stays.
QString trimBlank(const QString& text);

}  // namespace morv

// The names by which a page may declare its encoding (`<meta charset>`),
// and the encoding each stands for, as browsers read them.
#pragma once

#include <optional>
#include <string_view>

namespace zarvinek::web {

/// The name of the encoding that `label` stands for ("latin1" and "ascii"
/// stand for "windows-1252", "sjis" for "shift_jis", "iso-2022-kr" for
/// "replacement"), ASCII whitespace around it ignored and letters in any
/// case; nothing for a label that names no encoding.
std::optional<std::string_view> EncodingOfLabel(std::string_view label);

}  // namespace zarvinek::web

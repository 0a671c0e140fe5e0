// Text in one of the legacy encodings of the web decoded to UTF-8, by the C
// library's iconv: for pages that declare such an encoding.
#pragma once

#include <string>
#include <string_view>

namespace zarvinek {

/// Appends `bytes`, text in the encoding `encoding` (a name of the
/// Encoding Standard, as EncodingOfLabel gives it: "windows-1251",
/// "shift_jis", "gbk", ...), decoded to UTF-8 to `out`; a byte that does
/// not decode becomes U+FFFD, and decoding goes on at the next one. False,
/// with nothing appended, when the system has no converter for it.
/// windows-1252, UTF-8, UTF-16, x-user-defined and replacement are not
/// asked of it: the caller decodes those itself.
bool AppendDecodedLegacyText(std::string_view encoding, std::string_view bytes, std::string& out);

}  // namespace zarvinek

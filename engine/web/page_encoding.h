// The encoding of a page as a browser decides it before anything else: from
// a byte order mark at its start, else from a `<meta charset>` (or
// `http-equiv=content-type`) in its first 1,024 bytes, else, as browsers
// do for a file of the disk, UTF-8 when the page is valid UTF-8 and
// windows-1252 when it is not. A page in any encoding but UTF-8 is decoded
// into the UTF-8 that the tokenizer reads, so that its links and ids are
// UTF-8 whatever the page was written in; a page in UTF-8 is read as its
// bytes stand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarvinek::web {

/// What the first bytes of a page say of its encoding.
enum class PageEncoding : std::uint8_t {
  kBytes,    // no byte order mark
  kUtf8,     // EF BB BF
  kUtf16Le,  // FF FE
  kUtf16Be,  // FE FF
};

/// The encoding that the byte order mark at the start of `page` names.
PageEncoding EncodingOfPage(std::string_view page);

/// The name of the encoding in which a browser reads `page` (EncodingOfLabel's
/// names: "utf-8", "utf-16le", "windows-1252", "shift_jis", ...).
std::string_view EncodingNameOfPage(std::string_view page);

/// The text of `page`, the bytes of a whole file, as the tokenizer reads
/// it: without its byte order mark, and for a page in another encoding
/// than UTF-8 decoded to UTF-8 into `decoded`. In UTF-16 an unpaired
/// surrogate and an odd last byte each become U+FFFD (a lead surrogate cut
/// off by the end of the page and an odd byte after it are one U+FFFD
/// together); in the other encodings each byte that does not decode does.
/// A page of ASCII alone in an encoding that keeps ASCII as it is is read
/// as its bytes stand. Line breaks stay as they are, so lines count the
/// same in the decoded text. The view points into `page` or into
/// `decoded`, whose room serves the next page.
std::string_view PageText(std::string_view page, std::string& decoded);

}  // namespace zarvinek::web

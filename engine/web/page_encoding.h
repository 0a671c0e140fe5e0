// The encoding of a page as a browser decides it before anything else: from
// a byte order mark at its start. A page in UTF-16 is decoded into the UTF-8
// that the tokenizer reads; every other page is read as its bytes stand.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zarvinek::web {

/// What the first bytes of a page say of its encoding.
enum class PageEncoding : std::uint8_t {
  kBytes,    // no byte order mark: the bytes as they stand
  kUtf8,     // EF BB BF
  kUtf16Le,  // FF FE
  kUtf16Be,  // FE FF
};

/// The encoding that the byte order mark at the start of `page` names.
PageEncoding EncodingOfPage(std::string_view page);

/// The text of `page`, the bytes of a whole file, as the tokenizer reads
/// it: without its byte order mark, and for a page in UTF-16 decoded to
/// UTF-8 into `decoded`, where an unpaired surrogate and an odd last byte
/// each become U+FFFD (a lead surrogate cut off by the end of the page and
/// an odd byte after it are one U+FFFD together). Line breaks stay as they
/// are, so lines count the same in the decoded text. The view points into
/// `page` or into `decoded`, which only grows: it serves the next page.
std::string_view PageText(std::string_view page, std::string& decoded);

}  // namespace zarvinek::web

// The HTML tokenizer of web mode: reads a document as a browser's tokenizer
// does (the WHATWG HTML tokenization rules) and reports its start tags with
// their attributes. Text, comments, DOCTYPEs and end tags are read only as
// far as they decide where the next tag begins. No tree is built; after the
// start tags that make a browser's tree builder switch the tokenizer
// (`script`; `style`, `xmp`, `iframe`, `noembed`, `noframes`; `title`,
// `textarea`; `plaintext`) it switches the same way, as in HTML content.
// Inside `<svg>` and `<math>` (ForeignContent follows which elements are
// open) a browser does not switch, and reads `<![CDATA[` as a CDATA
// section; this tokenizer does the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zarvinek::web {

/// Line numbers: 1-based, counted after input preprocessing (CR LF and lone
/// CR are one LF).
using WebLine = std::int64_t;

/// The kind of element that a start tag makes, as a browser's tree builder
/// decides it.
enum class ElementNamespace : std::uint8_t { kHtml, kSvg, kMathMl };

struct TagAttribute {
  std::string_view name;   // ASCII lower-cased; U+0000 became U+FFFD
  std::string_view value;  // character references decoded, CR LF and CR made LF; UTF-8
  WebLine line;  // line on which the value begins (for a value-less attribute: of its name)
  // The value as written, quotes left out: [valueBegin, valueEnd) in bytes of
  // the document (for a value-less attribute: empty, at its name).
  std::size_t valueBegin = 0;
  std::size_t valueEnd = 0;
};

struct StartTag {
  std::string_view name;  // ASCII lower-cased; U+0000 became U+FFFD
  std::span<const TagAttribute>
      attributes;  // in document order; a repeated name is dropped (first wins)
  bool selfClosing;
  WebLine line;  // line of the '<'
  ElementNamespace space = ElementNamespace::kHtml;
  std::string_view document = {};  // the whole document, which the attributes' offsets index
};

class StartTagSink {
 public:
  virtual void OnStartTag(const StartTag& tag) = 0;
  /// A comment, by its text between "<!--" and "-->" (as its bytes stand:
  /// no reference is decoded in a comment). Most sinks need none.
  virtual void OnComment(std::string_view /*text*/) {}

 protected:
  ~StartTagSink() = default;
};

/// Tokenizes one whole document held in memory (raw bytes; no byte is
/// special except as the WHATWG tokenizer says; bytes that are not ASCII
/// pass through as they are). Every view holds only for the call of
/// OnStartTag. A tag that the end of the document cuts off is not reported.
void TokenizeHtml(std::string_view document, StartTagSink& sink);

}  // namespace zarvinek::web

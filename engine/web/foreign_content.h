// Which elements a browser's tree builder holds open, as far as they decide
// how its tokenizer reads what follows: inside `<svg>` and `<math>` a start
// tag switches the tokenizer to no other state (`<svg><style>` holds tags,
// not raw text) and `<![CDATA[` opens a CDATA section, except where such
// an element lets HTML in again (an HTML integration point:
// `<foreignObject>`, `<desc>` and `<title>` of SVG, `<annotation-xml>` of
// HTML; a MathML text integration point: `<mi>`, `<mo>`, `<mn>`, `<ms>`,
// `<mtext>`).
//
// No tree is built. Outside foreign content nothing is kept; inside it,
// the open elements from the outermost `<svg>` or `<math>` on, with the
// implied end tags that matter there (a `<p>` that a `<div>` closes). An
// end tag that matches none of them is taken as a stray one: a browser
// would also close an open HTML element around the `<svg>` that it names.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/web/html_tokenizer.h"

namespace zarvinek::web {

class ForeignContent final {
 public:
  /// The namespace of the element that the start tag `name` (ASCII lower
  /// case) makes; the tokenizer switches after it as in HTML content only
  /// when that is kHtml.
  ElementNamespace OnStartTag(std::string_view name, std::span<const TagAttribute> attributes,
                              bool selfClosing) {
    if (open_.empty() && name != "svg" && name != "math")
      return ElementNamespace::kHtml;
    return StartTag(name, attributes, selfClosing);
  }

  /// An end tag, `name` in ASCII lower case.
  void OnEndTag(std::string_view name) {
    if (!open_.empty())
      EndTag(name);
  }

  /// Whether anything is open: only then does an end tag count.
  bool Tracking() const { return !open_.empty(); }

  /// Whether `<![CDATA[` opens a CDATA section here: the current element
  /// is an SVG or MathML one (an integration point too).
  bool ReadsCdata() const {
    return !open_.empty() && open_.back().space != ElementNamespace::kHtml;
  }

 private:
  struct Element {
    ElementNamespace space;
    std::string name;
    bool htmlIntegrationPoint;
    bool textIntegrationPoint;
  };

  ElementNamespace StartTag(std::string_view name, std::span<const TagAttribute> attributes,
                            bool selfClosing);
  ElementNamespace StartTagInHtml(std::string_view name, bool selfClosing);
  void EndTag(std::string_view name);
  void EndTagInHtml(std::string_view name);
  void Push(ElementNamespace space, std::string_view name,
            std::span<const TagAttribute> attributes);
  void PopForeign();
  void CloseParagraph();
  void CloseOpenLink();
  bool TableOpen() const;
  void CloseListItem(bool definition);

  std::vector<Element> open_;
};

}  // namespace zarvinek::web

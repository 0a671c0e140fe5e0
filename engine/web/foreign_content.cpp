#include "engine/web/foreign_content.h"

#include <algorithm>
#include <initializer_list>

#include "platform/ascii_case.h"

namespace zarvinek::web {
namespace {

bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsHeading(std::string_view name) {
  return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

// The HTML start tags that end foreign content: a browser closes the SVG or
// MathML elements up to the nearest HTML one or integration point, and reads
// the tag as HTML.
bool LeavesForeignContent(std::string_view name, std::span<const TagAttribute> attributes) {
  if (name == "font") {
    return std::any_of(attributes.begin(), attributes.end(), [](const TagAttribute& attribute) {
      return IsOneOf(attribute.name, {"color", "face", "size"});
    });
  }
  return IsHeading(name) ||
         IsOneOf(name, {"b",   "big",   "blockquote", "body",  "br",    "center", "code",   "dd",
                        "div", "dl",    "dt",         "em",    "embed", "head",   "hr",     "i",
                        "img", "li",    "listing",    "menu",  "meta",  "nobr",   "ol",     "p",
                        "pre", "ruby",  "s",          "small", "span",  "strong", "strike", "sub",
                        "sup", "table", "tt",         "u",     "ul",    "var"});
}

// HTML elements that have no end tag: nothing stays open after them.
bool IsVoid(std::string_view name) {
  return IsOneOf(
      name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
             "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr"});
}

// The start tags that close an open `<p>` first.
bool ClosesParagraph(std::string_view name) {
  return IsHeading(name) ||
         IsOneOf(name,
                 {"address", "article", "aside",  "blockquote", "center",     "details", "dialog",
                  "dir",     "div",     "dl",     "fieldset",   "figcaption", "figure",  "footer",
                  "form",    "header",  "hgroup", "hr",         "listing",    "main",    "menu",
                  "nav",     "ol",      "p",      "plaintext",  "pre",        "search",  "section",
                  "summary", "table",   "ul",     "xmp",        "li",         "dd",      "dt"});
}

// End tags that close their element wherever it is open in scope, through
// the other elements above it.
bool ClosesInScope(std::string_view name) {
  return IsHeading(name) ||
         IsOneOf(name,
                 {"address",  "applet",     "article", "aside",   "blockquote", "button",  "center",
                  "dd",       "details",    "dialog",  "dir",     "div",        "dl",      "dt",
                  "fieldset", "figcaption", "figure",  "footer",  "form",       "header",  "hgroup",
                  "li",       "listing",    "main",    "marquee", "menu",       "nav",     "object",
                  "ol",       "p",          "pre",     "search",  "section",    "summary", "ul"});
}

// The HTML elements that an end tag of another name does not reach past.
bool IsSpecialHtml(std::string_view name) {
  return IsHeading(name) ||
         IsOneOf(name, {"address",    "applet",   "area",       "article",  "aside",   "base",
                        "basefont",   "bgsound",  "blockquote", "body",     "br",      "button",
                        "caption",    "center",   "col",        "colgroup", "dd",      "details",
                        "dir",        "div",      "dl",         "dt",       "embed",   "fieldset",
                        "figcaption", "figure",   "footer",     "form",     "frame",   "frameset",
                        "head",       "header",   "hgroup",     "hr",       "html",    "iframe",
                        "img",        "input",    "keygen",     "li",       "link",    "listing",
                        "main",       "marquee",  "menu",       "meta",     "nav",     "noembed",
                        "noframes",   "noscript", "object",     "ol",       "p",       "param",
                        "plaintext",  "pre",      "script",     "search",   "section", "select",
                        "source",     "style",    "summary",    "table",    "tbody",   "td",
                        "template",   "textarea", "tfoot",      "th",       "thead",   "title",
                        "tr",         "track",    "ul",         "wbr",      "xmp"});
}

// Start tags that a browser drops in HTML content outside a table.
bool IgnoredOutsideTables(std::string_view name) {
  return IsOneOf(name, {"caption", "col", "colgroup", "frame", "head", "tbody", "td", "tfoot", "th",
                        "thead", "tr", "html", "body", "frameset"});
}

bool IsScopeBoundaryHtml(std::string_view name) {
  return IsOneOf(
      name, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template"});
}

bool IsHtmlAnnotation(std::span<const TagAttribute> attributes) {
  for (const TagAttribute& attribute : attributes) {
    if (attribute.name == "encoding") {
      return EqualFoldingAscii(attribute.value, "text/html") ||
             EqualFoldingAscii(attribute.value, "application/xhtml+xml");
    }
  }
  return false;
}

}  // namespace

ElementNamespace ForeignContent::StartTag(std::string_view name,
                                          std::span<const TagAttribute> attributes,
                                          bool selfClosing) {
  if (open_.empty())
    return StartTagInHtml(name, selfClosing);
  const Element& current = open_.back();
  const bool readAsHtml =
      current.space == ElementNamespace::kHtml || current.htmlIntegrationPoint ||
      (current.textIntegrationPoint && name != "mglyph" && name != "malignmark") ||
      (current.space == ElementNamespace::kMathMl && current.name == "annotation-xml" &&
       name == "svg");
  if (readAsHtml)
    return StartTagInHtml(name, selfClosing);
  if (LeavesForeignContent(name, attributes)) {
    PopForeign();
    return StartTagInHtml(name, selfClosing);
  }
  const ElementNamespace space = current.space;
  if (!selfClosing)
    Push(space, name, attributes);
  return space;
}

ElementNamespace ForeignContent::StartTagInHtml(std::string_view name, bool selfClosing) {
  if (name == "svg" || name == "math") {
    const ElementNamespace space =
        name == "svg" ? ElementNamespace::kSvg : ElementNamespace::kMathMl;
    if (!selfClosing)
      Push(space, name, {});
    return space;
  }
  if (open_.empty())
    return ElementNamespace::kHtml;
  // Inside an integration point: the HTML elements are tracked too, since
  // the content is foreign again only once they are closed.
  if (IgnoredOutsideTables(name) && !TableOpen())
    return ElementNamespace::kHtml;  // a browser drops a stray `<td>` and the like
  if (name == "li")
    CloseListItem(false);
  if (name == "dd" || name == "dt")
    CloseListItem(true);
  if (ClosesParagraph(name))
    CloseParagraph();
  if (name == "a")
    CloseOpenLink();
  if (IsHeading(name) && open_.back().space == ElementNamespace::kHtml &&
      IsHeading(open_.back().name)) {
    open_.pop_back();
  }
  if (!IsVoid(name))
    Push(ElementNamespace::kHtml, name, {});
  return ElementNamespace::kHtml;
}

void ForeignContent::EndTag(std::string_view name) {
  if (open_.back().space == ElementNamespace::kHtml) {
    EndTagInHtml(name);
    return;
  }
  if (name == "br" || name == "p") {
    PopForeign();
    if (!open_.empty())
      EndTagInHtml(name);
    return;
  }
  for (std::size_t i = open_.size(); i-- > 0;) {
    const Element& element = open_[i];
    if (element.name == name) {
      open_.resize(i);
      return;
    }
    if (element.space == ElementNamespace::kHtml) {
      EndTagInHtml(name);
      return;
    }
  }
}

void ForeignContent::EndTagInHtml(std::string_view name) {
  const bool scoped = ClosesInScope(name);
  for (std::size_t i = open_.size(); i-- > 0;) {
    const Element& element = open_[i];
    const bool html = element.space == ElementNamespace::kHtml;
    if (html && element.name == name) {
      open_.resize(i);
      return;
    }
    const bool integrationPoint = element.htmlIntegrationPoint || element.textIntegrationPoint;
    if (integrationPoint ||
        (html && (scoped ? IsScopeBoundaryHtml(element.name) : IsSpecialHtml(element.name)))) {
      return;
    }
  }
}

void ForeignContent::Push(ElementNamespace space, std::string_view name,
                          std::span<const TagAttribute> attributes) {
  Element element{space, std::string(name), false, false};
  if (space == ElementNamespace::kSvg) {
    element.htmlIntegrationPoint = IsOneOf(name, {"foreignobject", "desc", "title"});
  } else if (space == ElementNamespace::kMathMl) {
    element.htmlIntegrationPoint = name == "annotation-xml" && IsHtmlAnnotation(attributes);
    element.textIntegrationPoint = IsOneOf(name, {"mi", "mo", "mn", "ms", "mtext"});
  }
  open_.push_back(std::move(element));
}

// Closes the SVG and MathML elements up to the nearest HTML element or
// integration point.
void ForeignContent::PopForeign() {
  while (!open_.empty()) {
    const Element& current = open_.back();
    if (current.space == ElementNamespace::kHtml || current.htmlIntegrationPoint ||
        current.textIntegrationPoint) {
      return;
    }
    open_.pop_back();
  }
}

// Whether a `<table>` is open inside the nearest integration point.
bool ForeignContent::TableOpen() const {
  for (std::size_t i = open_.size(); i-- > 0 && open_[i].space == ElementNamespace::kHtml;) {
    if (open_[i].name == "table")
      return true;
  }
  return false;
}

// A link inside a link closes the outer one first.
void ForeignContent::CloseOpenLink() {
  for (std::size_t i = open_.size(); i-- > 0 && open_[i].space == ElementNamespace::kHtml;) {
    if (open_[i].name == "a") {
      open_.resize(i);
      return;
    }
  }
}

// Closes an open `<p>` when nothing that bounds its scope stands between it
// and the current element.
void ForeignContent::CloseParagraph() {
  for (std::size_t i = open_.size(); i-- > 0;) {
    const Element& element = open_[i];
    if (element.space != ElementNamespace::kHtml || IsScopeBoundaryHtml(element.name) ||
        element.name == "button") {
      return;
    }
    if (element.name == "p") {
      open_.resize(i);
      return;
    }
  }
}

// Closes the `<li>` (or, for `definition`, the `<dd>` or `<dt>`) that a new
// one ends, unless an element such as a list or a table holds the new one.
void ForeignContent::CloseListItem(bool definition) {
  for (std::size_t i = open_.size(); i-- > 0;) {
    const Element& element = open_[i];
    if (element.space != ElementNamespace::kHtml)
      return;
    if (definition ? element.name == "dd" || element.name == "dt" : element.name == "li") {
      open_.resize(i);
      return;
    }
    if (IsSpecialHtml(element.name) && !IsOneOf(element.name, {"address", "div", "p"}))
      return;
  }
}

}  // namespace zarvinek::web

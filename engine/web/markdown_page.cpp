#include "engine/web/markdown_page.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "engine/web/site_pages.h"
#include "platform/ascii_case.h"

namespace zarvinek::web {
namespace {

// cmark-gfm adds the special characters of the extensions a parser has to
// one table of the whole library while it parses and takes them out again
// at the end, so two parsers at once spoil each other's reading: one
// parses at a time.
std::mutex cmarkMutex;

// The extensions of GitHub's Markdown that change what a page links to or
// how its lines are read; footnotes are left out, since their links are
// the page's own making.
constexpr const char* kExtensions[] = {"autolink", "table"};

void RegisterExtensions() {
  static std::once_flag once;
  std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

struct ParserDeleter {
  void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter {
  void operator()(cmark_node* node) const { cmark_node_free(node); }
};
struct IterDeleter {
  void operator()(cmark_iter* iter) const { cmark_iter_free(iter); }
};

// Gives the start tags of a piece of HTML to `sink` with the lines of the
// Markdown file, `shift` lines below the piece's own.
class ShiftedLines final : public StartTagSink {
 public:
  ShiftedLines(StartTagSink& sink, WebLine shift) : sink_(sink), shift_(shift) {}

  void OnStartTag(const StartTag& tag) override {
    attributes_.assign(tag.attributes.begin(), tag.attributes.end());
    for (TagAttribute& attribute : attributes_)
      attribute.line += shift_;
    StartTag shifted = tag;
    shifted.attributes = attributes_;
    shifted.line += shift_;
    // The piece's columns are not those of the Markdown file's lines.
    shifted.document = {};
    sink_.OnStartTag(shifted);
  }

 private:
  StartTagSink& sink_;
  WebLine shift_;
  std::vector<TagAttribute> attributes_;
};

void AddTag(PageLinks& links, std::string_view element, std::string_view attribute,
            std::string_view value, WebLine line) {
  const TagAttribute attributes[] = {{attribute, value, line}};
  links.OnStartTag(StartTag{element, attributes, false, line});
}

std::string_view LiteralOf(cmark_node* node) {
  const char* literal = cmark_node_get_literal(node);
  return literal != nullptr ? std::string_view(literal) : std::string_view();
}

// Walks the tree of one page. cmark gives some inline nodes no position
// (a bare URL at the start of a line, a soft break): they take the line of
// the node before them.
class MarkdownWalk final {
 public:
  explicit MarkdownWalk(PageLinks& links) : links_(links) {}

  void Enter(cmark_node* node) {
    const cmark_node_type type = cmark_node_get_type(node);
    if (int line = cmark_node_get_start_line(node); line > 0)
      line_ = line;
    else if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK)
      ++line_;
    switch (type) {
      case CMARK_NODE_LINK:
        AddTag(links_, "a", "href", UrlOf(node), line_);
        break;
      case CMARK_NODE_IMAGE:
        AddTag(links_, "img", "src", UrlOf(node), line_);
        break;
      case CMARK_NODE_HTML_BLOCK:
      case CMARK_NODE_HTML_INLINE: {
        ShiftedLines shifted(links_, line_ - 1);
        TokenizeHtml(LiteralOf(node), shifted);
        break;
      }
      case CMARK_NODE_HEADING:
        inHeading_ = true;
        headingText_.clear();
        headingLine_ = line_;
        break;
      case CMARK_NODE_TEXT:
      case CMARK_NODE_CODE:
        if (inHeading_)
          headingText_ += LiteralOf(node);
        break;
      default:
        break;
    }
  }

  void Exit(cmark_node* node) {
    if (cmark_node_get_type(node) != CMARK_NODE_HEADING)
      return;
    inHeading_ = false;
    std::string id = ids_.Next(headingText_);
    if (!id.empty())
      AddTag(links_, "h1", "id", id, headingLine_);
  }

 private:
  static std::string_view UrlOf(cmark_node* node) {
    const char* url = cmark_node_get_url(node);
    return url != nullptr ? std::string_view(url) : std::string_view();
  }

  PageLinks& links_;
  WebLine line_ = 1;
  bool inHeading_ = false;
  std::string headingText_;
  WebLine headingLine_ = 1;
  MarkdownHeadingIds ids_;
};

// A code point of UTF-8 text and its length; an invalid byte is read as
// itself, one byte long.
std::pair<char32_t, std::size_t> DecodeUtf8(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1 || at + length > text.size())
    return {lead, 1};
  char32_t code = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80)
      return {lead, 1};
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  return {code, length};
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The lower case of the capitals of the Latin, Greek and Cyrillic
// alphabets; every other character is its own.
char32_t LowerCase(char32_t code) {
  if ((code >= 0xC0 && code <= 0xDE && code != 0xD7) || (code >= 0x391 && code <= 0x3A9) ||
      (code >= 0x410 && code <= 0x42F))
    return code + 0x20;
  if (code >= 0x400 && code <= 0x40F)
    return code + 0x50;
  if (code == 0x178)
    return 0xFF;
  if ((code >= 0x100 && code <= 0x137) || (code >= 0x14A && code <= 0x177))
    return code | 1;
  if (((code >= 0x139 && code <= 0x148) || (code >= 0x179 && code <= 0x17E)) && (code & 1) != 0)
    return code + 1;
  return code;
}

// Punctuation and symbols beyond ASCII, which an id leaves out: those of
// Latin-1, general punctuation, currency, arrows, mathematical and
// technical signs, shapes and dingbats, CJK and full-width punctuation,
// and emoji.
bool IsPunctuationOrSymbol(char32_t code) {
  if (code >= 0x80 && code <= 0xBF) {
    // ª ² ³ µ ¹ º ¼ ½ ¾ are letters and numbers.
    return code != 0xAA && code != 0xB2 && code != 0xB3 && code != 0xB5 && code != 0xB9 &&
           code != 0xBA && !(code >= 0xBC && code <= 0xBE);
  }
  return code == 0xD7 || code == 0xF7 || (code >= 0x2000 && code <= 0x206F) ||
         (code >= 0x20A0 && code <= 0x20CF) || (code >= 0x2190 && code <= 0x2BFF) ||
         (code >= 0x3000 && code <= 0x303F) || (code >= 0xFE10 && code <= 0xFE6F) ||
         (code >= 0xFF01 && code <= 0xFF0F) || (code >= 0xFF1A && code <= 0xFF20) ||
         (code >= 0xFF3B && code <= 0xFF40) || (code >= 0xFF5B && code <= 0xFF65) ||
         (code >= 0x1F000 && code <= 0x1FAFF);
}

std::string HeadingSlug(std::string_view text) {
  std::string slug;
  for (std::size_t at = 0; at < text.size();) {
    auto [code, length] = DecodeUtf8(text, at);
    at += length;
    if (code < 0x80) {
      const char c = static_cast<char>(code);
      if (c == ' ')
        slug += '-';
      else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_')
        slug += LowerAsciiLetter(c);
    } else if (!IsPunctuationOrSymbol(code)) {
      AppendUtf8(slug, LowerCase(code));
    }
  }
  return slug;
}

}  // namespace

std::string MarkdownHeadingIds::Next(std::string_view text) {
  const std::string slug = HeadingSlug(text);
  std::string id = slug;
  for (unsigned repeat = 1; seen_.count(id) != 0; ++repeat)
    id = slug + '-' + std::to_string(repeat);
  seen_.insert(id);
  return id;
}

void ReadMarkdownPage(std::string_view text, PageLinks& links) {
  RegisterExtensions();
  std::lock_guard<std::mutex> lock(cmarkMutex);
  std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
  if (parser == nullptr)
    throw std::bad_alloc();
  for (const char* name : kExtensions) {
    if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
      cmark_parser_attach_syntax_extension(parser.get(), extension);
  }
  cmark_parser_feed(parser.get(), text.data(), text.size());
  std::unique_ptr<cmark_node, NodeDeleter> document(cmark_parser_finish(parser.get()));
  if (document == nullptr)
    throw std::bad_alloc();
  std::unique_ptr<cmark_iter, IterDeleter> iter(cmark_iter_new(document.get()));
  MarkdownWalk walk(links);
  for (cmark_event_type event; (event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE;) {
    if (event == CMARK_EVENT_ENTER)
      walk.Enter(cmark_iter_get_node(iter.get()));
    else if (event == CMARK_EVENT_EXIT)
      walk.Exit(cmark_iter_get_node(iter.get()));
  }
}

void ReadPage(std::string_view path, std::string_view text, PageLinks& links) {
  if (HasMarkdownExtension(path))
    ReadMarkdownPage(text, links);
  else
    TokenizeHtml(text, links);
}

PageAnchors AnchorsOfPage(std::string_view path, std::string_view text) {
  if (!HasMarkdownExtension(path))
    return PageAnchors::Of(text);
  PageAnchors anchors;
  PageLinks links;
  links.CollectAnchors(&anchors);
  ReadMarkdownPage(text, links);
  return anchors;
}

}  // namespace zarvinek::web

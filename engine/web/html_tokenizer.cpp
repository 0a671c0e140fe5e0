#include "engine/web/html_tokenizer.h"

#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/byte_search.h"
#include "engine/web/character_references.h"
#include "engine/web/foreign_content.h"
#include "platform/ascii_case.h"

namespace zarvinek::web {

namespace {

using Byte = std::uint8_t;

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// A raw CR is read as the LF that preprocessing would have made of it.
bool IsWhitespace(Byte c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
}
bool IsAsciiAlpha(Byte c) {
  return unsigned((c | 0x20) - 'a') < 26u;
}
bool IsAsciiUpper(Byte c) {
  return unsigned(c - 'A') < 26u;
}
bool IsAsciiDigit(Byte c) {
  return unsigned(c - '0') < 10u;
}
bool IsAsciiAlphanumeric(Byte c) {
  return IsAsciiAlpha(c) || IsAsciiDigit(c);
}
Byte ToLower(Byte c) {
  return Byte(LowerAsciiLetter(char(c)));
}
int HexDigitValue(Byte c) {
  if (IsAsciiDigit(c))
    return c - '0';
  Byte lower = Byte(c | 0x20);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

/// True when [from, to) is `lowerName` with ASCII letters in any case.
bool EqualsIgnoringCase(const Byte* from, const Byte* to, std::string_view lowerName) {
  if (std::size_t(to - from) != lowerName.size())
    return false;
  for (std::size_t i = 0; i < lowerName.size(); ++i) {
    if (ToLower(from[i]) != Byte(lowerName[i]))
      return false;
  }
  return true;
}

/// How the text after a start tag is read, as a browser's tree builder sets
/// it for an element in HTML content.
enum class Content { kData, kRcdata, kRawtext, kScriptData, kPlaintext };

Content ContentAfter(std::string_view name) {
  if (name == "script")
    return Content::kScriptData;
  if (name == "style" || name == "xmp" || name == "iframe" || name == "noembed" ||
      name == "noframes")
    return Content::kRawtext;
  if (name == "title" || name == "textarea")
    return Content::kRcdata;
  if (name == "plaintext")
    return Content::kPlaintext;
  return Content::kData;
}

// Text of a name or value: either a stretch of the document, used as it is,
// or a stretch of the tokenizer's scratch buffer, which holds what had to be
// lower-cased or decoded. Offsets, not pointers: the buffer may grow.
struct Piece {
  bool inScratch;
  std::size_t offset;
  std::size_t size;
};

struct PendingAttribute {
  Piece name;
  Piece value;
  WebLine line;
  std::size_t valueBegin;
  std::size_t valueEnd;
};

class Tokenizer final {
 public:
  Tokenizer(std::string_view document, StartTagSink& sink)
      : begin_(reinterpret_cast<const Byte*>(document.data())),
        end_(begin_ + document.size()),
        p_(begin_),
        countedTo_(begin_),
        hasCarriageReturn_(std::memchr(begin_, '\r', document.size()) != nullptr),
        sink_(sink) {}

  void Run() {
    while (p_ < end_) {
      switch (content_) {
        case Content::kData:
          ReadData();
          break;
        case Content::kRcdata:
        case Content::kRawtext:
          SkipRawText();
          break;
        case Content::kScriptData:
          SkipScriptData();
          break;
        case Content::kPlaintext:
          p_ = end_;
          break;
      }
    }
  }

 private:
  const Byte* Find(Byte c, const Byte* from) const {
    const void* found = std::memchr(from, c, std::size_t(end_ - from));
    return found != nullptr ? static_cast<const Byte*>(found) : end_;
  }

  const Byte* SkipWhitespace(const Byte* q) const {
    while (q < end_ && IsWhitespace(*q))
      ++q;
    return q;
  }

  // The line of the byte at `at`. Positions asked for only grow, so the line
  // feeds are counted once, lazily, from where the last count stopped.
  WebLine LineAt(const Byte* at) {
    line_ += CountLineFeeds(countedTo_, at, begin_);
    if (hasCarriageReturn_) {
      // A CR followed by an LF is one break with it; a lone CR is a break.
      for (const Byte* cr = countedTo_; (cr = FindFirstOf<'\r'>(cr, at)) < at; ++cr)
        line_ += cr + 1 == end_ || cr[1] != '\n';
    }
    countedTo_ = at;
    return line_;
  }

  // The data state up to the next tag, and that tag.
  void ReadData() {
    const Byte* lt = Find('<', p_);
    if (lt == end_ || lt + 1 == end_) {
      p_ = end_;
      return;
    }
    const Byte* q = lt + 1;
    const Byte c = *q;
    if (IsAsciiAlpha(c)) {
      ReadTag(true, lt, q);
    } else if (c == '/') {
      ReadEndTagOpen(q + 1);
    } else if (c == '!') {
      ReadMarkupDeclaration(q + 1);
    } else if (c == '?') {
      SkipBogusComment(q);
    } else {
      p_ = q;  // a '<' that opens nothing is text
    }
  }

  void ReadEndTagOpen(const Byte* q) {
    if (q == end_) {
      p_ = end_;
    } else if (IsAsciiAlpha(*q)) {
      ReadTag(false, q - 2, q);
    } else if (*q == '>') {
      p_ = q + 1;  // "</>" is nothing at all
    } else {
      SkipBogusComment(q);
    }
  }

  // After "<!": a comment, a DOCTYPE, CDATA (a bogus comment outside
  // foreign content) or a bogus comment.
  void ReadMarkupDeclaration(const Byte* q) {
    const std::size_t left = std::size_t(end_ - q);
    if (left >= 2 && q[0] == '-' && q[1] == '-') {
      SkipComment(q + 2);
    } else if (left >= 7 && EqualsIgnoringCase(q, q + 7, "doctype")) {
      // Every state of a DOCTYPE, its quoted identifiers too, ends it at a '>'.
      SkipBogusComment(q + 7);
    } else if (left >= 7 && std::memcmp(q, "[CDATA[", 7) == 0) {
      if (foreign_.ReadsCdata()) {
        SkipCdata(q + 7);
      } else {
        SkipBogusComment(q + 7);
      }
    } else {
      SkipBogusComment(q);
    }
  }

  // A CDATA section is text up to its "]]>".
  void SkipCdata(const Byte* q) {
    for (;;) {
      q = Find(']', q);
      if (end_ - q < 3) {
        p_ = end_;
        return;
      }
      if (q[1] == ']' && q[2] == '>') {
        p_ = q + 3;
        return;
      }
      ++q;
    }
  }

  void SkipBogusComment(const Byte* q) {
    const Byte* gt = Find('>', q);
    p_ = gt == end_ ? end_ : gt + 1;
  }

  // After "<!--", to the end of the comment: "-->", "--!>", or the abrupt
  // "<!-->" and "<!--->". The states that follow a '<' inside a comment only
  // report nested comments; they end no comment sooner or later.
  void SkipComment(const Byte* q) {
    enum class State { kComment, kEndDash, kEnd, kEndBang } state = State::kComment;
    const Byte* const start = q;
    // The comment's text ends before the "--" (or "--!") that ends it.
    auto end = [&](const Byte* gt, std::size_t closing) {
      p_ = gt + 1;
      const Byte* textEnd = gt - closing < start ? start : gt - closing;
      sink_.OnComment(
          std::string_view(reinterpret_cast<const char*>(start), std::size_t(textEnd - start)));
    };
    if (q < end_ && *q == '>') {
      end(q, 0);
      return;
    }
    if (q < end_ && *q == '-') {
      ++q;
      if (q < end_ && *q == '>') {
        end(q, 1);
        return;
      }
      state = State::kEndDash;
    }
    while (q < end_) {
      switch (state) {
        case State::kComment:
          q = FindFirstOf<'-'>(q, end_);
          if (q == end_)
            break;
          ++q;
          state = State::kEndDash;
          break;
        case State::kEndDash:
          if (*q == '-') {
            ++q;
            state = State::kEnd;
          } else {
            state = State::kComment;
          }
          break;
        case State::kEnd:
          if (*q == '>') {
            end(q, 2);
            return;
          }
          if (*q == '-') {
            ++q;
          } else if (*q == '!') {
            ++q;
            state = State::kEndBang;
          } else {
            state = State::kComment;
          }
          break;
        case State::kEndBang:
          if (*q == '>') {
            end(q, 3);
            return;
          }
          if (*q == '-') {
            ++q;
            state = State::kEndDash;
          } else {
            state = State::kComment;
          }
          break;
      }
    }
    p_ = end_;
  }

  // True when an end tag of the element whose text is being skipped begins
  // at `q` (just after "</"): its name in any case, then a space, '/' or '>'.
  bool IsAppropriateEndTag(const Byte* q) const {
    const std::size_t size = rawTextElement_.size();
    if (std::size_t(end_ - q) <= size || !EqualsIgnoringCase(q, q + size, rawTextElement_))
      return false;
    const Byte after = q[size];
    return IsWhitespace(after) || after == '/' || after == '>';
  }

  // RCDATA and RAWTEXT: nothing but the element's own end tag ends them,
  // and character references in RCDATA change no tag.
  void SkipRawText() {
    for (const Byte* q = p_;;) {
      const Byte* lt = Find('<', q);
      if (lt == end_) {
        p_ = end_;
        return;
      }
      q = lt + 1;
      if (q < end_ && *q == '/' && IsAppropriateEndTag(q + 1)) {
        content_ = Content::kData;
        ReadTag(false, lt, q + 1);
        return;
      }
    }
  }

  // Script data with its escaped ("<!--") and double escaped
  // ("<!--<script>") stretches.
  void SkipScriptData() {
    enum class Mode { kPlain, kEscaped, kDoubleEscaped } mode = Mode::kPlain;
    const Byte* q = p_;
    while (q < end_) {
      if (mode == Mode::kPlain) {
        q = Find('<', q);
        if (q == end_)
          break;
        ++q;
        if (q == end_)
          break;
        if (*q == '/') {
          if (IsAppropriateEndTag(q + 1)) {
            content_ = Content::kData;
            ReadTag(false, q - 1, q + 1);
            return;
          }
          ++q;
        } else if (*q == '!' && end_ - q >= 3 && q[1] == '-' && q[2] == '-') {
          q = SkipDashes(q + 3);
          mode = Mode::kEscaped;
          if (q < end_ && *q == '>') {
            ++q;
            mode = Mode::kPlain;
          }
        }
        continue;
      }
      // Escaped and double escaped: only '-' and '<' count.
      q = FindFirstOf<'-', '<'>(q, end_);
      if (q == end_)
        break;
      if (*q == '-') {
        ++q;
        if (q < end_ && *q == '-') {
          q = SkipDashes(q + 1);
          if (q < end_ && *q == '>') {
            ++q;
            mode = Mode::kPlain;
          }
        }
        continue;
      }
      ++q;  // past the '<'
      if (q == end_)
        break;
      if (mode == Mode::kEscaped) {
        if (*q == '/') {
          if (IsAppropriateEndTag(q + 1)) {
            content_ = Content::kData;
            ReadTag(false, q - 1, q + 1);
            return;
          }
          ++q;
        } else if (IsAsciiAlpha(*q)) {
          const Byte* name = q;
          q = SkipAsciiAlpha(q);
          if (q < end_ && (IsWhitespace(*q) || *q == '/' || *q == '>')) {
            if (EqualsIgnoringCase(name, q, "script"))
              mode = Mode::kDoubleEscaped;
            ++q;
          }
        }
      } else if (*q == '/') {
        const Byte* name = ++q;
        q = SkipAsciiAlpha(q);
        if (q < end_ && (IsWhitespace(*q) || *q == '/' || *q == '>')) {
          if (EqualsIgnoringCase(name, q, "script"))
            mode = Mode::kEscaped;
          ++q;
        }
      }
    }
    p_ = end_;
  }

  const Byte* SkipDashes(const Byte* q) const {
    while (q < end_ && *q == '-')
      ++q;
    return q;
  }
  const Byte* SkipAsciiAlpha(const Byte* q) const {
    while (q < end_ && IsAsciiAlpha(*q))
      ++q;
    return q;
  }

  // Reads a tag from its name (at `q`) to its '>', and reports it when it is
  // a start tag. `lt` is its '<'. An end tag's attributes are read as a
  // start tag's, since their quotes decide where it ends, and then dropped.
  // Cut off by the end of the document, a tag is dropped.
  void ReadTag(bool start, const Byte* lt, const Byte* q) {
    start_ = start;
    scratch_.clear();
    attributes_.clear();
    if (namesSeenInUse_) {
      namesSeen_.clear();
      namesSeenInUse_ = false;
    }
    const WebLine line = start ? LineAt(lt) : 0;
    const Piece name = ReadName<'/', '>'>(q, q);
    q = p_;
    for (;;) {
      // Before an attribute name; after a value, too, since a quoted value
      // may be followed by the next name without a space.
      q = SkipWhitespace(q);
      if (q == end_)
        break;
      if (*q == '>') {
        p_ = q + 1;
        Emit(name, false, line);
        return;
      }
      if (*q == '/') {
        ++q;
        if (q < end_ && *q == '>') {
          p_ = q + 1;
          Emit(name, true, line);
          return;
        }
        continue;
      }
      // An attribute name; a '=' here is its first character.
      const Byte* nameStart = q;
      const Piece attributeName = ReadName<'/', '>', '='>(q, *q == '=' ? q + 1 : q);
      q = SkipWhitespace(p_);
      if (q == end_)
        break;
      if (*q != '=') {
        AddAttribute(attributeName, Piece{false, 0, 0}, nameStart, nameStart);
        continue;
      }
      q = SkipWhitespace(q + 1);
      if (q == end_)
        break;
      const Byte quote = *q;
      if (quote == '>') {
        AddAttribute(attributeName, Piece{false, 0, 0}, q, q);
        continue;
      }
      if (quote == '"' || quote == '\'') {
        const Byte* value = q + 1;
        q = quote == '"' ? FindFirstOf<'"', '&', '\0', '\r'>(value, end_)
                         : FindFirstOf<'\'', '&', '\0', '\r'>(value, end_);
        const bool decode = q != end_ && *q != quote;
        if (decode)
          q = Find(quote, q);
        if (q == end_)
          break;
        AddAttribute(attributeName, ValuePiece(value, q, decode), value, q);
        ++q;
        continue;
      }
      const Byte* value = q;
      bool plain = true;
      for (;;) {
        q = FindFirstBelowSpaceOr<'>', '&'>(q, end_);
        if (q == end_ || IsWhitespace(*q) || *q == '>')
          break;
        plain = plain && *q != '&' && *q != '\0';
        ++q;
      }
      if (q == end_)
        break;
      AddAttribute(attributeName, ValuePiece(value, q, !plain), value, q);
    }
    p_ = end_;
  }

  // A tag or attribute name from `from`, whose scan for its end begins at
  // `scanFrom`: up to a space or one of `kStops`. Lower-cased and with
  // U+0000 made U+FFFD in the scratch buffer when it has to be. Leaves p_ on
  // the byte that ended it.
  template <Byte... kStops>
  Piece ReadName(const Byte* from, const Byte* scanFrom) {
    const Byte* q = scanFrom;
    bool plain = true;
    for (;;) {
      q = FindFirstBelowSpaceOr<kStops...>(q, end_);
      if (q == end_ || IsWhitespace(*q) || ((*q == kStops) || ...))
        break;
      plain = plain && *q != '\0';
      ++q;  // another control byte belongs to the name
    }
    p_ = q;
    for (const Byte* c = from; plain && c < q; ++c)
      plain = !IsAsciiUpper(*c);
    if (plain || !start_)
      return Piece{false, std::size_t(from - begin_), std::size_t(q - from)};
    const std::size_t offset = scratch_.size();
    for (const Byte* c = from; c < q; ++c) {
      if (*c == '\0') {
        scratch_.append(kReplacementCharacter);
      } else {
        scratch_.push_back(char(ToLower(*c)));
      }
    }
    return Piece{true, offset, scratch_.size() - offset};
  }

  // The value [from, to), decoded when `decode` says it holds a character
  // reference, a U+0000 or a CR.
  Piece ValuePiece(const Byte* from, const Byte* to, bool decode) {
    if (!decode || !start_)
      return Piece{false, std::size_t(from - begin_), std::size_t(to - from)};
    const std::size_t offset = scratch_.size();
    for (const Byte* q = from; q < to;) {
      const Byte* special = FindFirstOf<'&', '\0', '\r'>(q, to);
      scratch_.append(reinterpret_cast<const char*>(q), std::size_t(special - q));
      q = special;
      if (q == to)
        break;
      if (*q == '&') {
        q = DecodeCharacterReference(q + 1, to);
      } else if (*q == '\0') {
        scratch_.append(kReplacementCharacter);
        ++q;
      } else {
        scratch_.push_back('\n');  // CR LF, and a lone CR, are one LF
        ++q;
        if (q < to && *q == '\n')
          ++q;
      }
    }
    return Piece{true, offset, scratch_.size() - offset};
  }

  // A character reference in an attribute value, from just after its '&';
  // the value ends at `to`. Appends what it stands for (or the text as it
  // is, when it is none) and returns where the value goes on.
  const Byte* DecodeCharacterReference(const Byte* q, const Byte* to) {
    const Byte* amp = q - 1;
    if (q < to && *q == '#') {
      ++q;
      const bool hex = q < to && (*q | 0x20) == 'x';
      if (hex)
        ++q;
      const Byte* digits = q;
      std::uint64_t number = 0;
      for (; q < to; ++q) {
        const int digit = hex ? HexDigitValue(*q) : (IsAsciiDigit(*q) ? *q - '0' : -1);
        if (digit < 0)
          break;
        // Saturates above the largest code point, so no run of digits wraps.
        number = std::min<std::uint64_t>(number * (hex ? 16 : 10) + std::uint64_t(digit), 0x110000);
      }
      if (q == digits) {
        scratch_.append(reinterpret_cast<const char*>(amp), std::size_t(q - amp));
        return q;
      }
      if (q < to && *q == ';')
        ++q;
      AppendUtf8(NumericCharacterReferenceValue(number), scratch_);
      return q;
    }
    const NamedCharacterReference* reference = LongestNamedCharacterReference(
        std::string_view(reinterpret_cast<const char*>(q), std::size_t(to - q)));
    if (reference == nullptr) {
      scratch_.push_back('&');
      return q;
    }
    const Byte* after = q + reference->name.size();
    // In an attribute, a name without ';' before a '=', letter or digit is
    // left as written: such values are query strings, not references.
    if (reference->name.back() != ';' && after < to &&
        (*after == '=' || IsAsciiAlphanumeric(*after))) {
      scratch_.append(reinterpret_cast<const char*>(amp), std::size_t(after - amp));
      return after;
    }
    scratch_.append(reference->replacement);
    return after;
  }

  std::string_view Text(const Piece& piece) const {
    const char* base = piece.inScratch ? scratch_.data() : reinterpret_cast<const char*>(begin_);
    return {base + piece.offset, piece.size};
  }

  // Keeps the attribute unless the tag has one of that name already.
  void AddAttribute(const Piece& name, const Piece& value, const Byte* valueStart,
                    const Byte* valueEnd) {
    if (!start_)
      return;
    const std::string_view text = Text(name);
    // A linear search while the tag has few attributes; a set beyond, so
    // that a tag of many thousands of attributes takes no quadratic time.
    constexpr std::size_t kLinearSearchLimit = 16;
    if (attributes_.size() < kLinearSearchLimit) {
      for (const PendingAttribute& earlier : attributes_) {
        if (Text(earlier.name) == text)
          return;
      }
    } else {
      if (!namesSeenInUse_) {
        for (const PendingAttribute& earlier : attributes_)
          namesSeen_.emplace(Text(earlier.name));
        namesSeenInUse_ = true;
      }
      if (!namesSeen_.emplace(text).second)
        return;
    }
    attributes_.push_back({name, value, LineAt(valueStart), std::size_t(valueStart - begin_),
                           std::size_t(valueEnd - begin_)});
  }

  void Emit(const Piece& name, bool selfClosing, WebLine line) {
    if (!start_) {
      if (foreign_.Tracking())
        EndTag(Text(name));
      return;
    }
    const std::string_view tagName = Text(name);
    tagAttributes_.clear();
    for (const PendingAttribute& attribute : attributes_)
      tagAttributes_.push_back({Text(attribute.name), Text(attribute.value), attribute.line,
                                attribute.valueBegin, attribute.valueEnd});
    const ElementNamespace space = foreign_.OnStartTag(tagName, tagAttributes_, selfClosing);
    const std::string_view document(reinterpret_cast<const char*>(begin_),
                                    std::size_t(end_ - begin_));
    sink_.OnStartTag(StartTag{tagName, tagAttributes_, selfClosing, line, space, document});
    // An SVG or MathML element's text is read as data, whatever its name.
    content_ = space == ElementNamespace::kHtml ? ContentAfter(tagName) : Content::kData;
    if (content_ != Content::kData)
      rawTextElement_.assign(tagName);
  }

  // An end tag's name is not lower-cased while it is read: only here, where
  // the open SVG or MathML elements need it.
  void EndTag(std::string_view name) {
    endTagName_.assign(name);
    for (char& c : endTagName_)
      c = LowerAsciiLetter(c);
    foreign_.OnEndTag(endTagName_);
  }

  const Byte* const begin_;
  const Byte* const end_;
  const Byte* p_;  // where reading goes on

  const Byte* countedTo_;
  WebLine line_ = 1;
  const bool hasCarriageReturn_;

  StartTagSink& sink_;
  Content content_ = Content::kData;
  std::string rawTextElement_;  // the element whose RCDATA, RAWTEXT or script data is read
  ForeignContent foreign_;
  std::string endTagName_;

  // The tag being read; kept from tag to tag so that their memory is reused.
  bool start_ = false;
  std::string scratch_;
  std::vector<PendingAttribute> attributes_;
  std::vector<TagAttribute> tagAttributes_;
  std::unordered_set<std::string> namesSeen_;
  bool namesSeenInUse_ = false;
};

}  // namespace

void TokenizeHtml(std::string_view document, StartTagSink& sink) {
  Tokenizer(document, sink).Run();
}

}  // namespace zarvinek::web

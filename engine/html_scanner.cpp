#include "engine/html_scanner.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "engine/byte_search.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zarvinek {
namespace {

constexpr std::uint8_t kSpace = 32;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;

// True when `text` is `name` (written in capitals) with a-z folded. Every
// byte of the names is a letter, and setting bit 5 turns a byte into a
// given small letter only when it is that letter in either case, so all the
// bytes are compared at once, in one word.
template <std::size_t kSize>
inline bool NameEquals(std::string_view text, const char (&name)[kSize]) {
  constexpr std::size_t kLength = kSize - 1;
  static_assert(kLength >= 1 && kLength <= sizeof(std::uint64_t));
  if (text.size() != kLength)
    return false;
  std::uint64_t bytes = 0;
  std::uint64_t wanted = 0;
  std::memcpy(&bytes, text.data(), kLength);
  std::memcpy(&wanted, name, kLength);
  constexpr std::uint64_t kBit5 = 0x2020202020202020u >> (8 * (8 - kLength));
  return (bytes | kBit5) == (wanted | kBit5);
}

// The tag named `text`, or kNoTagOpen: "A", "FRAME", "AREA", "IMG", "LINK",
// "SCRIPT" or "FORM", with a-z folded. Told apart by length first, since
// this runs for every tag of every document.
LinkContext TagOfName(std::string_view text) {
  // Comparisons of the length rather than a switch, which the compiler
  // would make a jump through a table: one more branch to mispredict.
  const std::size_t size = text.size();
  if (size == 1)
    return NameEquals(text, "A") ? LinkContext(kTagA) : kNoTagOpen;
  if (size == 4) {
    return NameEquals(text, "AREA")   ? LinkContext(kTagArea)
           : NameEquals(text, "LINK") ? LinkContext(kTagLink)
           : NameEquals(text, "FORM") ? LinkContext(kTagForm)
                                      : kNoTagOpen;
  }
  if (size == 3)
    return NameEquals(text, "IMG") ? LinkContext(kTagImg) : kNoTagOpen;
  if (size == 6)
    return NameEquals(text, "SCRIPT") ? LinkContext(kTagScript) : kNoTagOpen;
  if (size == 5)
    return NameEquals(text, "FRAME") ? LinkContext(kTagFrame) : kNoTagOpen;
  return kNoTagOpen;
}

// True when `c` is the first letter of one of the seven tag names.
constexpr bool BeginsTagName(std::uint8_t c) {
  // With bit 5 set, A-Z become a-z and no other byte lands among a-z.
  constexpr std::uint32_t kFirstLetters = 1u << ('a' - 'a') | 1u << ('f' - 'a') |
                                          1u << ('i' - 'a') | 1u << ('l' - 'a') | 1u << ('s' - 'a');
  unsigned letter = unsigned(c | 0x20u) - 'a';
  return letter < 26 && (kFirstLetters >> letter & 1u) != 0;
}

// True when `text` names a link attribute of `tag`: HREF of A, AREA and
// LINK; SRC of FRAME, IMG and SCRIPT; LOWSRC of IMG; ACTION of FORM.
bool IsLinkAttribute(TagCode tag, std::string_view text) {
  switch (tag) {
    case kTagA:
    case kTagArea:
    case kTagLink:
      return NameEquals(text, "HREF");
    case kTagFrame:
    case kTagScript:
      return NameEquals(text, "SRC");
    case kTagImg:
      return NameEquals(text, "SRC") || NameEquals(text, "LOWSRC");
    case kTagForm:
      return NameEquals(text, "ACTION");
  }
  return false;
}

constexpr int kNoTransition = -1;

// The state that the first transition of `row` which `byte` takes leads
// to, or kNoTransition. A full token takes the first transition whatever
// the byte, so that it is closed whole; a transition on a space is also
// taken by a line feed or a carriage return.
int MatchTransition(const ScanStateRow& row, std::uint8_t byte, bool tokenFull) {
  // Bounded by the size of the array as well, so that the compiler unrolls
  // the loop: the reference loop runs it for every byte.
  constexpr int kMostTransitions = int(std::size(ScanStateRow{}.transitions));
  for (int i = 0; i < kMostTransitions && i < row.transitionCount; ++i) {
    const ScanTransition& transition = row.transitions[i];
    if (tokenFull || transition.byte == byte ||
        (transition.byte == kSpace && (byte == kLineFeed || byte == kCarriageReturn))) {
      return transition.next;
    }
  }
  return kNoTransition;
}

// True for 8 to 14: a link attribute has been named, so the next value is a
// link.
constexpr bool IsPendingLink(LinkContext context) {
  return context > kTagCount && context <= 2 * kTagCount;
}

// ClassifyToken, inline for the scanner's loops.
inline LinkContext Classify(LinkContext context, TokenKind kind, std::string_view text) {
  switch (kind) {
    case TextToken:
      return kNoTagOpen;
    case TagNameToken:
      return TagOfName(text);
    case AttributeNameToken:
      if (context == kNoTagOpen)
        return kNoTagOpen;
      return IsLinkAttribute(TagOfContext(context), text) ? LinkContext(context + kTagCount)
                                                          : context;
    case ValueToken:
      if (IsPendingLink(context))
        return LinkContext(context + kTagCount);
      return context;
    case NoToken:
      break;
  }
  return context;
}

// The text of a closed token: a zero byte is gathered like any other, and
// the text ends there. Tokens are short: a plain loop costs less than a call.
std::string_view UpToZero(const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) {
    if (text[i] == 0)
      return {text, i};
  }
  return {text, length};
}

// Classifies the closed token `text` of `kind` and hands a link to `sink`,
// with the columns that `columnsOfLink()` makes; returns the new context,
// the tag's own once a link has been handed on.
template <typename MakeColumns>
inline LinkContext ClassifyClosedToken(LinkContext context, TokenKind kind, std::string_view text,
                                       LineNumber line, LinkSink& sink,
                                       MakeColumns&& columnsOfLink) {
  context = Classify(context, kind, text);
  if (IsLinkContext(context)) {
    sink.OnLink(text, context, line, columnsOfLink());
    context = TagOfContext(context);
  }
  return context;
}

// Searches a name or a bare value in [from, stop) for the byte that ends
// it: a space, a line feed, a carriage return or one of `kStops`; `zero` is
// the first zero byte on the way (the text ends there) or null. Other
// control bytes, a tab among them, belong to the name.
template <std::uint8_t... kStops>
inline const std::uint8_t* FindTokenEnd(const std::uint8_t* from, const std::uint8_t* stop,
                                        const std::uint8_t*& zero) {
  zero = nullptr;
  for (;;) {
    const std::uint8_t* q = FindFirstBelowSpaceOr<kStops...>(from, stop);
    // Of the bytes up to 32 only these three end it: one bit test.
    constexpr std::uint64_t kSeparators = std::uint64_t(1) << kSpace |
                                          std::uint64_t(1) << kLineFeed |
                                          std::uint64_t(1) << kCarriageReturn;
    if (q == stop || *q > kSpace || (kSeparators >> *q & 1u) != 0)
      return q;
    if (*q == 0 && zero == nullptr)
      zero = q;
    from = q + 1;
  }
}

#if defined(__SSE2__)
// Tags are read from a window of this many bytes, loaded at a tag's name
// where the piece holds them: most tags fit in it whole, with the text
// after them, and often the next tags as well.
constexpr std::ptrdiff_t kTagWindow = 64;
// Of the window's bytes, the masks hold the first 62 only, so that every
// place the walk asks about, up to two past the last byte found, is a bit.
constexpr unsigned kKnownBytes = 62;
constexpr std::uint64_t kKnown = (std::uint64_t(1) << kKnownBytes) - 1;
// A tag whose name begins this far into the window at most is read from
// the same window; one further on from a new one. Most tags after the
// first are short (closing tags, <SPAN CLASS="...">): on the documentation
// sites, reading on while 16 bytes remain beats a new window for 32.
constexpr unsigned kLastNameInWindow = kKnownBytes - 16;

// The bytes of a window that steer a tag, one bit per byte (bit i for the
// byte i places into the window), for its first kKnownBytes bytes.
struct TagWindow {
  std::uint64_t separators;  // ' ', line feed, carriage return
  std::uint64_t zeros;       // zero
  std::uint64_t closes;      // '>'
  std::uint64_t quotes;      // '"'
  std::uint64_t equals;      // '='
  std::uint64_t opens;       // '<'
};

inline TagWindow ReadTagWindow(const std::uint8_t* at) {
  TagWindow window{};
  for (int half = 0; half < kTagWindow / 16; ++half) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * half));
    auto bits = [&](__m128i hits) {
      return std::uint64_t(unsigned(_mm_movemask_epi8(hits))) << (16 * half);
    };
    auto is = [&](char c) { return _mm_cmpeq_epi8(block, _mm_set1_epi8(c)); };
    const __m128i closes = is('>');
    const __m128i separators = _mm_or_si128(_mm_or_si128(is(' '), is('\n')), is('\r'));
    const __m128i zeros = is(0);
    window.separators |= bits(separators);
    window.zeros |= bits(zeros);
    window.closes |= bits(closes);
    window.quotes |= bits(is('"'));
    window.equals |= bits(is('='));
    window.opens |= bits(is('<'));
  }
  window.separators &= kKnown;
  window.zeros &= kKnown;
  window.closes &= kKnown;
  window.quotes &= kKnown;
  window.equals &= kKnown;
  window.opens &= kKnown;
  return window;
}

// The bits of `mask` from bit `from` (at most 63) on.
constexpr std::uint64_t BitsFrom(std::uint64_t mask, unsigned from) {
  return mask >> from << from;
}

// How far the walk through a tag's window came: the state that the fast
// loop goes on in, at `advance` bytes into the window, with no token begun,
// and the context there.
struct TagWalk {
  ScanState state;
  unsigned advance;
  LinkContext context;
};

// Reads the tag whose name begins `nameStart` bytes into the window that
// was loaded at `base`, as far as the window settles it without a search:
// the name; for a tag that is none of the seven, its attributes, since none
// of their bytes can change what follows, only where the tag ends; for one
// of the seven, its attributes up to a link attribute's value; and the
// text after the tag, up to the next '<'. Every token seen lies inside the
// window, far below 1023 bytes. Returns the state TagName (advance
// `nameStart`) where the fast loop must read the tag itself: a name that
// runs past the window or holds a zero byte.
//
// Inside a tag that is none of the seven, the bytes before the first '=',
// '"' or '>' are names and spaces, so an '=' leads to the state before a
// value (also from a space after a name) and a '"' right after it opens a
// quoted value, which ends at the next '"'; a '>' outside a quoted value
// ends the tag in every state that can come before it. Anything else (a
// '"' that opens no value, a value after spaces, a bare value) is left to
// the fast loop, in the state the walk has reached.
inline TagWalk WalkTagInWindow(const TagWindow& window, const std::uint8_t* base,
                               unsigned nameStart) {
  const std::uint64_t nameStops =
      BitsFrom(window.separators | window.zeros | window.closes, nameStart);
  if (nameStops == 0)
    return {TagName, nameStart, kNoTagOpen};
  const auto nameEnd = unsigned(std::countr_zero(nameStops));
  if ((window.zeros >> nameEnd & 1u) != 0)
    return {TagName, nameStart, kNoTagOpen};
  const LinkContext tag =
      BeginsTagName(base[nameStart])
          ? TagOfName({reinterpret_cast<const char*>(base + nameStart), nameEnd - nameStart})
          : kNoTagOpen;
  unsigned close = nameEnd;
  if ((window.closes >> nameEnd & 1u) == 0 && tag != kNoTagOpen) {
    // Between attributes of one of the seven, from `from` on: the
    // attributes `NAME="VALUE"` that are no link attribute are passed over.
    unsigned from = nameEnd + 1;
    for (;;) {
      const std::uint64_t named = BitsFrom(~window.separators & kKnown, from);
      if (named == 0)
        return {BetweenAttributes, from, tag};
      const auto start = unsigned(std::countr_zero(named));
      if ((window.closes >> start & 1u) != 0) {
        close = start;
        break;
      }
      const std::uint64_t nameEnds =
          BitsFrom(window.separators | window.closes | window.equals, start);
      if (nameEnds == 0)
        return {BetweenAttributes, from, tag};
      const auto at = unsigned(std::countr_zero(nameEnds));
      // A name that a space or '>' ends, or whose text a zero byte cuts
      // short, is left to the fast loop.
      const std::uint64_t zerosInName = BitsFrom(window.zeros, start) & ~BitsFrom(~0ull, at);
      if ((window.equals >> at & 1u) == 0 || zerosInName != 0)
        return {BetweenAttributes, from, tag};
      const std::string_view attribute{reinterpret_cast<const char*>(base + start), at - start};
      if (IsLinkAttribute(TagOfContext(tag), attribute))
        return {BeforeValue, at + 1, LinkContext(tag + kTagCount)};
      if ((window.quotes >> (at + 1) & 1u) == 0)
        return {BeforeValue, at + 1, tag};
      const std::uint64_t valueEnd = BitsFrom(window.quotes, at + 2);
      if (valueEnd == 0)
        return {QuotedValue, at + 2, tag};
      from = unsigned(std::countr_zero(valueEnd)) + 1;
    }
  } else if ((window.closes >> nameEnd & 1u) == 0) {
    // Between attributes, from `from` on.
    unsigned from = nameEnd + 1;
    for (;;) {
      const std::uint64_t stops = BitsFrom(window.closes | window.quotes | window.equals, from);
      if (stops == 0)
        return {BetweenAttributes, from, kNoTagOpen};
      const auto at = unsigned(std::countr_zero(stops));
      if ((window.closes >> at & 1u) != 0) {
        close = at;
        break;
      }
      if ((window.equals >> at & 1u) == 0)
        return {BetweenAttributes, from, kNoTagOpen};  // a '"' where no value begins
      if ((window.quotes >> (at + 1) & 1u) == 0)
        return {BeforeValue, at + 1, kNoTagOpen};
      const std::uint64_t valueEnd = BitsFrom(window.quotes, at + 2);
      if (valueEnd == 0)
        return {QuotedValue, at + 2, kNoTagOpen};
      from = unsigned(std::countr_zero(valueEnd)) + 1;
    }
  }
  // The text after the tag: a '<' in the window begins the next tag.
  if (const std::uint64_t next = BitsFrom(window.opens, close + 1); next != 0)
    return {TagStart, unsigned(std::countr_zero(next)) + 1, kNoTagOpen};
  return {InText, close + 1, tag};
}
#endif

}  // namespace

LinkContext ClassifyToken(LinkContext context, TokenKind kind, std::string_view text) {
  return Classify(context, kind, text);
}

void HtmlScanner::NoteValueStart(const std::uint8_t* at) {
  valueColumn_ = columns_.ColumnAt(at);
  valueLines_ = columns_.lines();
}

LinkColumns HtmlScanner::ColumnsOfLink(const std::uint8_t* end) {
  if (!countColumns_)
    return {};
  const std::uint64_t endColumn = columns_.ColumnAt(end);
  if (columns_.lines() != valueLines_)
    return {};
  constexpr std::uint64_t kMost = UINT32_MAX;
  return {std::uint32_t(std::min(valueColumn_, kMost)), std::uint32_t(std::min(endColumn, kMost))};
}

void HtmlScanner::FeedByTable(std::span<const std::uint8_t> bytes, LinkSink& sink) {
  // Kept in locals for the loop: a store into the token could otherwise
  // alias any member and force it to be reloaded for every byte.
  std::int16_t state = state_;
  std::size_t length = tokenLength_;
  LinkContext context = context_;
  LineNumber line = line_;
  if (countColumns_)
    columns_.StartPiece(bytes.data(), bytes.data() + bytes.size());
  for (const std::uint8_t& byte : bytes) {
    // A line feed is counted when it is read, never again when a state
    // hands it on to the next one.
    if (byte == kLineFeed)
      ++line;
    // One pass per state that the byte is processed in: a state without a
    // matching transition whose default is another state hands the byte on.
    for (;;) {
      const ScanStateRow& row = kScanStateTable[state];
      const TokenKind kind = row.token;
      if (kind != NoToken) {
        if (kind == ValueToken && length == 0 && countColumns_ && IsPendingLink(context))
          NoteValueStart(&byte);
        token_[length++] = char(byte);
      }
      const int next = MatchTransition(row, byte, length == kTokenCapacity);
      if (next != kNoTransition) {
        if (kind != NoToken) {
          // A full token keeps the byte that closed it; any other loses
          // it, since that byte is the delimiter.
          std::size_t kept = length < kTokenCapacity ? length - 1 : length;
          const std::uint8_t* valueEnd = length < kTokenCapacity ? &byte : &byte + 1;
          context = ClassifyClosedToken(context, kind, UpToZero(token_, kept), line, sink, [&] {
            return countColumns_ ? ColumnsOfLink(valueEnd) : LinkColumns{};
          });
          length = 0;
        }
        state = std::int16_t(next);
        break;
      }
      if (row.otherwise == state)
        break;
      state = row.otherwise;
    }
  }
  if (countColumns_)
    columns_.FinishPiece();
  state_ = state;
  tokenLength_ = length;
  context_ = context;
  line_ = line;
}

// The fast loop. Each state has a stretch of code of its own that does what
// the state table would do with the bytes it meets, and goes straight on to
// the code of the next state (a jump from each place, which the processor
// predicts far better than one dispatch on the state for every token):
//
// - A token state searches for the first byte that ends its token, among
//   the bytes that still fit: a token that reaches 1023 bytes is closed
//   whole with its 1023rd byte, whatever that byte is, and the state's first
//   transition is taken, so the search stops one byte short of that and the
//   byte after the stretch fills the token.
// - A byte that a state hands on to the next ("processed again") is simply
//   not consumed: the next state's code meets it.
// - Every byte is read once, so the line of a link is one more than the
//   line feeds before its end. They are counted only when a link needs its
//   line, and at the end of the piece, from where the last count stopped.
// - Bytes are gathered only where they can matter: a tag name always, an
//   attribute name only inside a recognised tag, a value only when it is a
//   link. A text, and any other name or value, is passed over; its length
//   still counts towards the 1023 bytes.
// - A token that lies whole in the piece fed is classified where it lies;
//   only one cut by the end of a piece is copied into the token buffer.
// - A tag name with 64 bytes of the piece after its start is read from
//   that window first (WalkTagInWindow), and so are the tags after it that
//   begin early enough in it: bit masks of the steering bytes, made at
//   once, settle the names, the attributes that cannot be links and the
//   next '<' without a search that waits for the one before.
// - At the end of the piece the state is kept for the next one.
template <bool kCountColumns>
void HtmlScanner::FeedLoop(std::span<const std::uint8_t> bytes, LinkSink& sink) {
  const std::uint8_t* p = bytes.data();
  const std::uint8_t* const end = p + bytes.size();
  std::size_t length = tokenLength_;
  LinkContext context = context_;
  LineNumber line = line_;             // the line at `counted`
  const std::uint8_t* counted = p;     // line feeds before it are in `line`
  const std::uint8_t* q;               // the byte that ends the stretch searched
  bool filled;                         // that byte is the 1023rd of the token and fills it
  const std::uint8_t* zero = nullptr;  // the first zero byte of a token that matters, or null

  // Where the search for the end of the token being gathered stops: before
  // the byte that would be its 1023rd, or at the end of the piece.
  auto searchEnd = [&] {
    std::size_t room = kTokenCapacity - 1 - length;
    return std::size_t(end - p) > room ? p + room : end;
  };
  // The number of the line on which the byte at `q` was read.
  auto lineOfQ = [&] {
    line += CountLineFeeds(counted, q + 1, bytes.data());
    counted = q + 1;
    return line;
  };
  // Closes the token whose last byte in this piece is the one before `to`
  // and that ends at `q` (with `q` itself when it filled the token); its
  // first zero byte in this piece is `zero`, or null.
  auto closeToken = [&](TokenKind kind, const std::uint8_t* from) __attribute__((always_inline)) {
    const std::uint8_t* to = filled ? q + 1 : q;
    if (zero == nullptr && filled && *q == 0)
      zero = q;
    std::string_view text;
    if (length == 0) {
      text = {reinterpret_cast<const char*>(from), std::size_t((zero ? zero : to) - from)};
    } else {
      std::memcpy(token_ + length, from, std::size_t(to - from));
      text = UpToZero(token_, length + std::size_t(to - from));
    }
    // Only a token closed while a link is pending can be a link (a value,
    // or an attribute name right after a link attribute's); any other needs
    // no line, and its line feeds are counted later in one go.
    LineNumber lineHere = kind != TagNameToken && IsPendingLink(context) ? lineOfQ() : line;
    context = ClassifyClosedToken(context, kind, text, lineHere, sink, [&] {
      return kCountColumns ? ColumnsOfLink(to) : LinkColumns{};
    });
  };
  // The piece ends inside the token: keep what it holds of it.
  auto keepUnfinishedToken = [&](bool bytesMatter) {
    if (bytesMatter)
      std::memcpy(token_ + length, p, std::size_t(end - p));
    length += std::size_t(end - p);
    p = end;
  };
  // Passes over spaces and line breaks; false at the end of the piece.
  auto skipSeparators = [&] {
    while (p < end && *p <= kSpace && (*p == kSpace || *p == kLineFeed || *p == kCarriageReturn))
      ++p;
    return p < end;
  };
  // The piece has ended in `state`: everything is kept for the next one.
  auto stopAtEndOfPiece = [&](std::int16_t state) {
    if constexpr (kCountColumns)
      columns_.FinishPiece();
    state_ = state;
    tokenLength_ = length;
    context_ = context;
    line_ = line + CountLineFeeds(counted, end, bytes.data());
  };

  if constexpr (kCountColumns)
    columns_.StartPiece(p, end);
  switch (state_) {
    case InText:
      goto inText;
    case TagStart:
      goto tagStart;
    case TagName:
      goto tagName;
    case BetweenAttributes:
      goto betweenAttributes;
    case AttributeName:
      goto attributeName;
    case AfterAttributeName:
      goto afterAttributeName;
    case BeforeValue:
      goto beforeValue;
    case QuotedValue:
      goto quotedValue;
    case BareValue:
      goto bareValue;
    case Declaration:
      goto declaration;
    case DeclarationDash:
      goto declarationDash;
    case Comment:
      goto comment;
    case CommentDash:
      goto commentDash;
    case AfterComment:
      goto afterComment;
    case AfterCommentDash:
      goto afterCommentDash;
  }

inText:
  q = FindFirstOf<'<'>(p, searchEnd());
  if (q == end) {
    keepUnfinishedToken(false);
    return stopAtEndOfPiece(InText);
  }
  // A '<', or the byte that fills the text: either way a tag begins.
  p = q + 1;
  length = 0;
  context = kNoTagOpen;
  goto tagStart;

tagStart:
  // Nearly every tag name begins at once, with a letter or a '/'.
  if (p < end && (*p > '>' || *p == '/'))
    goto tagName;
  if (!skipSeparators())
    return stopAtEndOfPiece(TagStart);
  if (*p == '>') {
    ++p;
    goto inText;
  }
  if (*p == '!') {
    ++p;
    goto declaration;
  }
  goto tagName;

tagName:
#if defined(__SSE2__)
  if (length == 0 && end - p >= kTagWindow) {
    const TagWindow window = ReadTagWindow(p);
    const std::uint8_t* const base = p;
    TagWalk walk{TagStart, 0, kNoTagOpen};
    // Tag after tag from the same window while the next name begins early
    // enough in it and at once.
    do {
      walk = WalkTagInWindow(window, base, walk.advance);
      p = base + walk.advance;
      context = walk.context;
    } while (walk.state == TagStart && walk.advance <= kLastNameInWindow &&
             (*p > '>' || *p == '/'));
    switch (walk.state) {
      case TagStart:
        goto tagStart;
      case InText:
        goto inText;
      case BetweenAttributes:
        goto betweenAttributes;
      case BeforeValue:
        goto beforeValue;
      case QuotedValue:
        goto quotedValue;
      default:
        break;
    }
  }
#endif
  {
    const std::uint8_t* stop = searchEnd();
    q = FindTokenEnd<'>'>(p, stop, zero);
    if (q == end) {
      keepUnfinishedToken(true);
      return stopAtEndOfPiece(TagName);
    }
    filled = q == stop;
    // Most tags are none of the seven (every closing tag among them): a name
    // whose first byte begins none of them leaves no tag open, whatever
    // follows, and needs no closer look.
    if (length != 0 || BeginsTagName(*p)) {
      closeToken(TagNameToken, p);
    } else {
      context = kNoTagOpen;
    }
    length = 0;
    p = q + 1;
    if (!filled && *q == '>')
      goto inText;
    goto betweenAttributes;
  }

betweenAttributes:
  if (!skipSeparators())
    return stopAtEndOfPiece(BetweenAttributes);
  if (*p == '>') {
    ++p;
    goto inText;
  }
  goto attributeName;

attributeName : {
  const std::uint8_t* stop = searchEnd();
  q = FindTokenEnd<'>', '='>(p, stop, zero);
  // Outside a recognised tag every attribute name leaves the context as it
  // is, so its bytes do not matter.
  bool bytesMatter = context != kNoTagOpen;
  if (q == end) {
    keepUnfinishedToken(bytesMatter);
    return stopAtEndOfPiece(AttributeName);
  }
  filled = q == stop;
  if (bytesMatter)
    closeToken(AttributeNameToken, p);
  length = 0;
  p = q + 1;
  if (!filled && *q == '>')
    goto inText;
  if (!filled && *q == '=')
    goto beforeValue;
  goto afterAttributeName;
}

afterAttributeName:
  if (!skipSeparators())
    return stopAtEndOfPiece(AfterAttributeName);
  goto attributeName;

beforeValue:
  if (!skipSeparators())
    return stopAtEndOfPiece(BeforeValue);
  if (*p == '"') {
    ++p;
    goto quotedValue;
  }
  goto bareValue;

quotedValue : {
  const std::uint8_t* stop = searchEnd();
  // A value that is no link leaves the context as it is; in a link the
  // search notes the first zero byte on the way.
  bool isLink = IsPendingLink(context);
  if (isLink && length == 0 && kCountColumns)
    NoteValueStart(p);
  if (!isLink) {
    q = FindFirstOf<'"'>(p, stop);
  } else {
    q = FindFirstOf<'"', 0>(p, stop);
    zero = nullptr;
    if (q < stop && *q == 0) {
      zero = q;
      q = FindFirstOf<'"'>(q + 1, stop);
    }
  }
  if (q == end) {
    keepUnfinishedToken(isLink);
    return stopAtEndOfPiece(QuotedValue);
  }
  filled = q == stop;
  if (isLink)
    closeToken(ValueToken, p);
  length = 0;
  p = q + 1;
  goto betweenAttributes;
}

bareValue : {
  const std::uint8_t* stop = searchEnd();
  q = FindTokenEnd<'>'>(p, stop, zero);
  bool isLink = IsPendingLink(context);
  if (isLink && length == 0 && kCountColumns)
    NoteValueStart(p);
  if (q == end) {
    keepUnfinishedToken(isLink);
    return stopAtEndOfPiece(BareValue);
  }
  filled = q == stop;
  if (isLink)
    closeToken(ValueToken, p);
  length = 0;
  p = q + 1;
  if (!filled && *q == '>')
    goto inText;
  goto betweenAttributes;
}

declaration:
  q = FindFirstOf<'-', '>'>(p, end);
  if (q == end) {
    p = end;
    return stopAtEndOfPiece(Declaration);
  }
  p = q + 1;
  if (*q == '>')
    goto inText;
  goto declarationDash;

declarationDash:
  if (p == end)
    return stopAtEndOfPiece(DeclarationDash);
  if (*p == '-') {
    ++p;
    goto comment;
  }
  goto declaration;  // any other byte is read again there

comment:
  q = FindFirstOf<'-'>(p, end);
  if (q == end) {
    p = end;
    return stopAtEndOfPiece(Comment);
  }
  p = q + 1;
  goto commentDash;

commentDash:
  if (p == end)
    return stopAtEndOfPiece(CommentDash);
  if (*p == '-') {
    ++p;
    goto afterComment;
  }
  goto comment;

afterComment:
  q = FindFirstOf<'-', '>'>(p, end);
  if (q == end) {
    p = end;
    return stopAtEndOfPiece(AfterComment);
  }
  p = q + 1;
  if (*q == '>')
    goto inText;
  goto afterCommentDash;

afterCommentDash:
  if (p == end)
    return stopAtEndOfPiece(AfterCommentDash);
  if (*p == '-') {
    ++p;
    goto comment;
  }
  if (*p == '>') {
    ++p;
    goto inText;
  }
  goto afterComment;
}

void HtmlScanner::Feed(std::span<const std::uint8_t> bytes, LinkSink& sink) {
  // Two copies of the loop, so that a run without columns runs the loop
  // that knows nothing of them.
  if (countColumns_)
    return FeedLoop<true>(bytes, sink);
  FeedLoop<false>(bytes, sink);
}

void ScanHtmlBytes(std::span<const std::uint8_t> bytes, LinkSink& sink) {
  HtmlScanner scanner;
  scanner.Feed(bytes, sink);
}

void ScanHtmlBytesByTable(std::span<const std::uint8_t> bytes, LinkSink& sink) {
  HtmlScanner scanner;
  scanner.FeedByTable(bytes, sink);
}

}  // namespace zarvinek

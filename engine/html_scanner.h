// The HTML scanner: a byte-driven state machine that picks the links out of
// a document. It knows the tags A, FRAME, AREA, IMG, LINK, SCRIPT and FORM and
// their link attributes HREF, SRC, LOWSRC and ACTION; a space or a line break
// is the only separator inside a tag, the double quote the only quote, and
// markup declarations (`<!...>`, comments among them) are skipped. It is not
// a general HTML parser, and documents depend on it reading exactly this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/check_options.h"
#include "engine/piece_columns.h"

namespace zarvinek {

/// Line numbers are as wide as the counters: no document wraps them.
using LineNumber = std::int64_t;

/// The states of the scanner, the rows of `kScanStateTable`.
enum ScanState : std::int16_t {
  InText = 0,
  TagStart = 1,
  TagName = 2,
  BetweenAttributes = 3,
  AttributeName = 4,
  AfterAttributeName = 5,
  BeforeValue = 6,
  QuotedValue = 7,
  BareValue = 8,
  Declaration = 9,
  DeclarationDash = 10,
  Comment = 11,
  CommentDash = 12,
  AfterComment = 13,
  AfterCommentDash = 14,
};

/// What the bytes gathered in a state form; `NoToken` for a state that
/// gathers nothing.
enum TokenKind : std::int16_t {
  NoToken = -1,
  TextToken = 0,
  TagNameToken = 1,
  AttributeNameToken = 2,
  ValueToken = 3,
};

/// The seven recognised tags.
enum TagCode : std::int16_t {
  kTagA = 1,
  kTagFrame = 2,
  kTagArea = 3,
  kTagImg = 4,
  kTagLink = 5,
  kTagScript = 6,
  kTagForm = 7,
};

/// Which recognised tag is open and how far its link has come, 0 to 21:
///   0       no recognised tag is open;
///   1-7     the tag with that `TagCode` is open;
///   8-14    tag (value - 7) is open and one of its link attributes has just
///           been named, so the next value is a link;
///   15-21   the token just classified is a link of tag (value - 14); this
///           lives only until the link has been checked.
using LinkContext = std::int16_t;
inline constexpr LinkContext kNoTagOpen = 0;
inline constexpr LinkContext kTagCount = 7;

/// The tag of any context above 0.
constexpr TagCode TagOfContext(LinkContext context) {
  return TagCode((context - 1) % kTagCount + 1);
}
/// True for 15 to 21, the contexts that make a token a link.
constexpr bool IsLinkContext(LinkContext context) {
  return context > 2 * kTagCount;
}

/// A transition of the state table: the byte that takes it and the state
/// it leads to. A transition on a space is also taken by a line feed and a
/// carriage return.
struct ScanTransition {
  std::uint8_t byte;
  ScanState next;
};

/// One state of the scanner, a row of the state table: the state, the kind
/// of token that its bytes form, up to three transitions, tried in order,
/// and the state that a byte which takes none of them is handed on to (the
/// state itself: the byte stays in it).
struct ScanStateRow {
  ScanState state;
  TokenKind token;
  std::uint8_t transitionCount;
  ScanTransition transitions[3];
  ScanState otherwise;
};

inline constexpr int kScanStateCount = 15;
inline constexpr ScanStateRow kScanStateTable[kScanStateCount] = {
    // InText: '<' opens a tag.
    {InText, TextToken, 1, {{'<', TagStart}}, InText},
    // TagStart: spaces before the name; '>' ends the tag, '!' a declaration.
    {TagStart, NoToken, 3, {{' ', TagStart}, {'>', InText}, {'!', Declaration}}, TagName},
    {TagName, TagNameToken, 2, {{' ', BetweenAttributes}, {'>', InText}}, TagName},
    {BetweenAttributes, NoToken, 2, {{' ', BetweenAttributes}, {'>', InText}}, AttributeName},
    // AttributeName: ends at ' ', '>' or '='.
    {AttributeName,
     AttributeNameToken,
     3,
     {{' ', AfterAttributeName}, {'>', InText}, {'=', BeforeValue}},
     AttributeName},
    // AfterAttributeName: anything but a space starts the next name, an
    // '=' too.
    {AfterAttributeName, NoToken, 1, {{' ', AfterAttributeName}}, AttributeName},
    // BeforeValue: '"' opens a quoted value, anything else a bare one.
    {BeforeValue, NoToken, 2, {{' ', BeforeValue}, {'"', QuotedValue}}, BareValue},
    // QuotedValue: ends only at '"'.
    {QuotedValue, ValueToken, 1, {{'"', BetweenAttributes}}, QuotedValue},
    {BareValue, ValueToken, 2, {{' ', BetweenAttributes}, {'>', InText}}, BareValue},
    // Declaration: "<!" up to '>', unless "--" opens a comment.
    {Declaration, NoToken, 2, {{'-', DeclarationDash}, {'>', InText}}, Declaration},
    {DeclarationDash, NoToken, 1, {{'-', Comment}}, Declaration},
    // Comment: up to "--".
    {Comment, NoToken, 1, {{'-', CommentDash}}, Comment},
    {CommentDash, NoToken, 1, {{'-', AfterComment}}, Comment},
    // AfterComment: '>' ends the declaration; "--" opens another comment.
    {AfterComment, NoToken, 2, {{'-', AfterCommentDash}, {'>', InText}}, AfterComment},
    {AfterCommentDash, NoToken, 2, {{'-', Comment}, {'>', InText}}, AfterComment},
};

/// True when each row of the table stands in the place of its state.
constexpr bool RowsInStateOrder() {
  for (int i = 0; i < kScanStateCount; ++i) {
    if (kScanStateTable[i].state != i)
      return false;
  }
  return true;
}
static_assert(RowsInStateOrder());

/// A token holds at most this many bytes; a full token is closed whole,
/// whatever byte comes next.
inline constexpr std::size_t kTokenCapacity = 1023;

/// The new context after the closed token `text` of `kind`, given the
/// current `context` (0 to 14). Tag and attribute names are compared with
/// only the ASCII letters a-z folded. A result above 14 makes `text` a link.
LinkContext ClassifyToken(LinkContext context, TokenKind kind, std::string_view text);

/// Where a link's value as written lies on its line: the column of its first
/// byte (after the quote, if any) and the column of the byte that ended it
/// (the one after a value that filled the token), 1-based, in UTF-16 code
/// units (`PieceColumns`); both 0 when not counted, or when the value goes
/// on past a line feed, since the line given is the one on which it ended.
/// A column beyond 2^32 - 1 stays there.
struct LinkColumns {
  std::uint32_t column = 0;
  std::uint32_t endColumn = 0;
};

/// Receives the links that the scanner finds.
class LinkSink {
 public:
  /// `link` is the text of the value (up to its first zero byte), valid
  /// only for the call; `context` is 15 to 21; `line` is the number of the
  /// line on which the value ended; `columns` where the value lies on it,
  /// when the scanner counts columns.
  virtual void OnLink(std::string_view link, LinkContext context, LineNumber line,
                      LinkColumns columns) = 0;

 protected:
  ~LinkSink() = default;
};

/// The state machine of one scan over the bytes of one document, which may
/// be fed in pieces of any size. Carriage returns, a byte 26 and the end of
/// the document are the reader's business: the scanner sees only the bytes
/// it is fed. A token still being gathered when the feeding stops is never
/// classified, so a value cut off by the end of the document is no link.
/// Holds its one token buffer inside; it allocates nothing.
///
/// Two loops read the bytes and find exactly the same links, tags and line
/// numbers: `FeedByTable` walks `kScanStateTable` one byte at a time and is
/// the reference; `Feed` does the same work with a loop of its own for each
/// state, skipping through text, quoted values and comments a block at a
/// time and gathering only the tokens whose bytes can matter, and reads
/// most short tags whole from a window of 64 bytes. One scanner is
/// fed by one of the two loops only.
class HtmlScanner final {
 public:
  HtmlScanner() = default;
  HtmlScanner(const HtmlScanner&) = delete;
  HtmlScanner& operator=(const HtmlScanner&) = delete;

  /// Runs every byte of `bytes` through the scanner, handing each link to
  /// `sink` as soon as its value closes. The fast loop.
  void Feed(std::span<const std::uint8_t> bytes, LinkSink& sink);

  /// The same, through the state table one byte at a time.
  void FeedByTable(std::span<const std::uint8_t> bytes, LinkSink& sink);

  /// From now on each link is handed on with its columns; before the first
  /// piece is fed. Off, the scanner counts nothing for them.
  void CountColumns() { countColumns_ = true; }

 private:
  // The fast loop, with or without counting columns.
  template <bool kCountColumns>
  void FeedLoop(std::span<const std::uint8_t> bytes, LinkSink& sink);
  // The value of a link begins at `at`, in the piece being fed.
  void NoteValueStart(const std::uint8_t* at);
  // The columns of the link whose value began at the place noted and ends
  // at `end`, in the piece being fed.
  LinkColumns ColumnsOfLink(const std::uint8_t* end);

  std::int16_t state_ = InText;
  std::size_t tokenLength_ = 0;
  LinkContext context_ = kNoTagOpen;
  LineNumber line_ = 1;
  bool countColumns_ = false;
  PieceColumns columns_;           // only while `countColumns_`
  std::uint64_t valueColumn_ = 0;  // where the link's value being gathered began
  std::uint64_t valueLines_ = 0;   // the line feeds `columns_` had counted there
  char token_[kTokenCapacity + 1];
};

/// Scans `bytes` as one whole document with `HtmlScanner::Feed`.
void ScanHtmlBytes(std::span<const std::uint8_t> bytes, LinkSink& sink);
/// Scans `bytes` as one whole document with `HtmlScanner::FeedByTable`, the
/// reference that `ScanHtmlBytes` must match link for link.
void ScanHtmlBytesByTable(std::span<const std::uint8_t> bytes, LinkSink& sink);

}  // namespace zarvinek

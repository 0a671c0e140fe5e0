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

namespace zarvinek {

struct RunContext;

/// Line numbers are as wide as the counters: no document wraps them.
using LineNumber = std::int64_t;

/// The states of the scanner, the rows of `ScanStateTable`.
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

/// Each row is one state: its default next state (taken when no transition
/// matches), the kind of token that its bytes form, then up to three
/// transitions as (byte, next state) pairs, tried in order and ended by -1.
inline constexpr int kScanStateCount = 15;
inline constexpr int kScanRowWidth = 9;
inline constexpr std::int16_t ScanStateTable[kScanStateCount][kScanRowWidth] = {
    {0, 0, 60, 1, -1, 0, 0, 0, 0},      // InText: '<' opens a tag
    {2, -1, 32, 1, 62, 0, 33, 9, -1},   // TagStart: spaces, '>' ends, '!' declares
    {2, 1, 32, 3, 62, 0, -1, 0, 0},     // TagName
    {4, -1, 32, 3, 62, 0, -1, 0, 0},    // BetweenAttributes
    {4, 2, 32, 5, 62, 0, 61, 6, -1},    // AttributeName: ends at ' ', '>', '='
    {4, -1, 32, 5, -1, 0, 0, 0, 0},     // AfterAttributeName
    {8, -1, 32, 6, 34, 7, -1, 0, 0},    // BeforeValue: '"' opens a quoted value
    {7, 3, 34, 3, -1, 0, 0, 0, 0},      // QuotedValue: ends only at '"'
    {8, 3, 32, 3, 62, 0, -1, 0, 0},     // BareValue
    {9, -1, 45, 10, 62, 0, -1, 0, 0},   // Declaration
    {9, -1, 45, 11, -1, 0, 0, 0, 0},    // DeclarationDash
    {11, -1, 45, 12, -1, 0, 0, 0, 0},   // Comment
    {11, -1, 45, 13, -1, 0, 0, 0, 0},   // CommentDash
    {13, -1, 45, 14, 62, 0, -1, 0, 0},  // AfterComment
    {13, -1, 45, 11, 62, 0, -1, 0, 0},  // AfterCommentDash: "--" opens another comment
};

/// A token holds at most this many bytes; a full token is closed whole,
/// whatever byte comes next.
inline constexpr std::size_t kTokenCapacity = 1023;

/// The new context after the closed token `text` of `kind`, given the
/// current `context` (0 to 14). Tag and attribute names are compared with
/// only the ASCII letters a-z folded. A result above 14 makes `text` a link.
LinkContext ClassifyToken(LinkContext context, TokenKind kind, std::string_view text);

/// Receives the links that the scanner finds.
class LinkSink {
 public:
  /// `link` is the text of the value (up to its first zero byte), valid
  /// only for the call; `context` is 15 to 21; `line` is the number of the
  /// line on which the value ended.
  virtual void OnLink(std::string_view link, LinkContext context, LineNumber line) = 0;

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
/// numbers: `FeedByTable` walks `ScanStateTable` one byte at a time and is
/// the reference; `Feed` does the same work with a loop of its own for each
/// state, skipping through text, quoted values and comments a block at a
/// time and gathering only the tokens whose bytes can matter. One scanner is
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

 private:
  std::int16_t state_ = InText;
  std::size_t tokenLength_ = 0;
  LinkContext context_ = kNoTagOpen;
  LineNumber line_ = 1;
  char token_[kTokenCapacity + 1];
};

/// Scans `bytes` as one whole document with `HtmlScanner::Feed`.
void ScanHtmlBytes(std::span<const std::uint8_t> bytes, LinkSink& sink);
/// Scans `bytes` as one whole document with `HtmlScanner::FeedByTable`, the
/// reference that `ScanHtmlBytes` must match link for link.
void ScanHtmlBytesByTable(std::span<const std::uint8_t> bytes, LinkSink& sink);

/// Scans the document of `run.list.current` and checks every link in it
/// with `CheckLink`. When the document cannot be opened, asks the host to
/// retry ("Nelze otevřít vstupní HTML soubor '...'.") as often as it
/// answers Retry. Returns 0 when the document was read to its end, 2 when it
/// could not be opened and the host answered Cancel (nothing then changed).
/// REQUIRES: `run.list.current` is an entry.
int ScanDocument(RunContext& run);

}  // namespace zarvinek

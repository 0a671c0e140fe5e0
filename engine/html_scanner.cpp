#include "engine/html_scanner.h"

#include <cstring>

#include "engine/link_check.h"
#include "engine/text_format.h"
#include "platform/codepage.h"

namespace zarvinek {
namespace {

constexpr std::uint8_t kSpace = 32;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;
constexpr int kNoTransition = -1;

constexpr char FoldAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// `name` is written in capitals.
bool NameEquals(std::string_view text, std::string_view name) {
  if (text.size() != name.size())
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (FoldAsciiLetter(text[i]) != name[i])
      return false;
  }
  return true;
}

// Indexed by TagCode; for IMG, SRC is tried before LOWSRC.
constexpr std::string_view kTagNames[] = {"",    "A",    "FRAME",  "AREA",
                                          "IMG", "LINK", "SCRIPT", "FORM"};
constexpr std::string_view kLinkAttributes[][2] = {
    {}, {"HREF"}, {"SRC"}, {"HREF"}, {"SRC", "LOWSRC"}, {"HREF"}, {"SRC"}, {"ACTION"},
};

// The next state of the first transition of `row` that `byte` takes, or
// kNoTransition. A full token takes the first transition whatever the byte,
// so that it is closed whole; a transition on a space is also taken by a
// line feed or a carriage return.
int MatchTransition(const std::int16_t* row, std::uint8_t byte, bool tokenFull) {
  for (int i = 2; i < kScanRowWidth - 1 && row[i] != -1; i += 2) {
    if (tokenFull || row[i] == byte ||
        (row[i] == kSpace && (byte == kLineFeed || byte == kCarriageReturn))) {
      return row[i + 1];
    }
  }
  return kNoTransition;
}

// Hands every link to CheckLink, the check of a run.
class CheckLinkSink final : public LinkSink {
 public:
  explicit CheckLinkSink(RunContext& run) : run_(run) {}
  void OnLink(std::string_view link, LinkContext context, LineNumber line) override {
    CheckLink(link, context, line, run_);
  }

 private:
  RunContext& run_;
};

}  // namespace

LinkContext ClassifyToken(LinkContext context, TokenKind kind, std::string_view text) {
  switch (kind) {
    case TextToken:
      return kNoTagOpen;
    case TagNameToken:
      for (LinkContext tag = kTagA; tag <= kTagForm; ++tag) {
        if (NameEquals(text, kTagNames[tag]))
          return tag;
      }
      return kNoTagOpen;
    case AttributeNameToken:
      if (context == kNoTagOpen)
        return kNoTagOpen;
      for (std::string_view attribute : kLinkAttributes[TagOfContext(context)]) {
        if (!attribute.empty() && NameEquals(text, attribute))
          return LinkContext(context + kTagCount);
      }
      return context;
    case ValueToken:
      if (context > kTagCount && context <= 2 * kTagCount)
        return LinkContext(context + kTagCount);
      return context;
    case NoToken:
      break;
  }
  return context;
}

void HtmlScanner::Feed(std::span<const std::uint8_t> bytes, LinkSink& sink) {
  // Kept in locals for the loop: a store into the token could otherwise
  // alias any member and force it to be reloaded for every byte.
  std::int16_t state = state_;
  std::size_t length = tokenLength_;
  LineNumber line = line_;
  for (std::uint8_t byte : bytes) {
    // A line feed is counted when it is read, never again when a state
    // hands it on to the next one.
    if (byte == kLineFeed)
      ++line;
    // One pass per state that the byte is processed in: a state without a
    // matching transition whose default is another state hands the byte on.
    for (;;) {
      const std::int16_t* row = ScanStateTable[state];
      auto kind = TokenKind(row[1]);
      if (kind != NoToken)
        token_[length++] = char(byte);
      int next = MatchTransition(row, byte, length == kTokenCapacity);
      if (next != kNoTransition) {
        if (kind != NoToken) {
          CloseToken(kind, length, line, sink);
          length = 0;
        }
        state = std::int16_t(next);
        break;
      }
      if (row[0] == state)
        break;
      state = row[0];
    }
  }
  state_ = state;
  tokenLength_ = length;
  line_ = line;
}

void HtmlScanner::CloseToken(TokenKind kind, std::size_t length, LineNumber line, LinkSink& sink) {
  // A full token keeps the byte that closed it; any other loses it, since
  // that byte is the delimiter.
  if (length < kTokenCapacity)
    --length;
  // A zero byte is gathered like any other, and the text ends there.
  if (const void* zero = std::memchr(token_, 0, length)) {
    length = std::size_t(static_cast<const char*>(zero) - token_);
  }
  std::string_view text(token_, length);
  context_ = ClassifyToken(context_, kind, text);
  if (IsLinkContext(context_)) {
    sink.OnLink(text, context_, line);
    context_ = TagOfContext(context_);
  }
}

int ScanDocument(RunContext& run) {
  static constexpr auto kCannotOpen = "Nelze otevřít vstupní HTML soubor '%s'."_cp1250;
  const std::string& path = run.list.current->path;
  while (!run.reader.Open(path)) {
    FormatText(run.text, kCannotOpen.view(), {path});
    if (!run.host.AskRetryCancel(run.text))
      return 2;
  }
  HtmlScanner scanner;
  CheckLinkSink sink(run);
  for (auto chunk = run.reader.NextChunk(); !chunk.empty(); chunk = run.reader.NextChunk()) {
    scanner.Feed(chunk, sink);
  }
  run.reader.Close();
  return 0;
}

}  // namespace zarvinek

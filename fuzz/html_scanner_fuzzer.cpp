// Fuzzes the scanner with document bytes: the document is read through the
// text reader as a file (from memory), fed to the scanner whole and again
// one byte at a time, and compared with a model of the scanner written
// apart from its state table, which also knows the tag and the attribute
// name of every link. Properties checked beyond "no crash":
//   - a link holds at most 1023 bytes, and never a byte 13 or a zero byte;
//   - every link is read while one of the seven tags is open, after the
//     name of one of that tag's link attributes;
//   - feeding in pieces of any size, to either loop, finds the same links
//     as feeding at once;
//   - the fast loop (Feed, ScanHtmlBytes) finds exactly the links, tags and
//     lines of the table-driven reference loop (ScanHtmlBytesByTable);
//   - line numbers only grow and never pass the number of lines read.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/html_scanner.h"
#include "fuzz/fuzz_check.h"
#include "platform/posix_file_system.h"
#include "platform/text_reader.h"

namespace zarvinek {
namespace {

struct FoundLink {
  std::string text;
  TagCode tag;
  LineNumber line;
  bool operator==(const FoundLink&) const = default;
};

std::string Describe(const FoundLink& link) {
  return "tag " + std::to_string(link.tag) + " line " + std::to_string(link.line) + " '" +
         link.text + "'";
}

class RecordingSink final : public LinkSink {
 public:
  void OnLink(std::string_view link, LinkContext context, LineNumber line, LinkColumns) override {
    FUZZ_CHECK(IsLinkContext(context) && context <= 3 * kTagCount, std::to_string(context));
    links.push_back({std::string(link), TagOfContext(context), line});
  }
  std::vector<FoundLink> links;
};

bool FoldedEquals(std::string_view text, std::string_view capitals) {
  if (text.size() != capitals.size())
    return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
    if (c != capitals[i])
      return false;
  }
  return true;
}

constexpr std::array<std::string_view, 8> kTags = {"",    "A",    "FRAME",  "AREA",
                                                   "IMG", "LINK", "SCRIPT", "FORM"};

bool IsLinkAttributeOf(int tag, std::string_view name) {
  switch (tag) {
    case kTagA:
    case kTagArea:
    case kTagLink:
      return FoldedEquals(name, "HREF");
    case kTagFrame:
    case kTagScript:
      return FoldedEquals(name, "SRC");
    case kTagImg:
      return FoldedEquals(name, "SRC") || FoldedEquals(name, "LOWSRC");
    case kTagForm:
      return FoldedEquals(name, "ACTION");
  }
  return false;
}

// The scanner as its rules read in words, one state at a time, with the
// names of the open tag and of the pending link attribute kept as text.
class ScannerModel {
 public:
  explicit ScannerModel(std::string_view rawDocument) {
    for (char c : rawDocument) {
      if (c == 26)
        break;  // a byte 26 ends the document
      if (c == 13)
        continue;  // carriage returns never reach the scanner
      if (c == '\n')
        ++line_;
      while (Step(c)) {
      }
    }
  }

  std::vector<FoundLink> links;

 private:
  enum State {
    kText,
    kTagStart,
    kTagName,
    kBetween,
    kAttributeName,
    kAfterAttributeName,
    kBeforeValue,
    kQuoted,
    kBare,
    kDeclaration,
    kDeclarationDash,
    kComment,
    kCommentDash,
    kAfterComment,
    kAfterCommentDash,
  };

  static bool IsSeparator(char c) { return c == ' ' || c == '\n' || c == '\r'; }

  // Gathers `c`; true when the token is now full and must be closed.
  bool Gather(char c) {
    token_.push_back(c);
    return token_.size() == kTokenCapacity;
  }

  // Processes `c` in the current state; true when it is to be processed
  // again in the state just entered.
  bool Step(char c) {
    switch (state_) {
      case kText:
        if (Gather(c) || c == '<')
          Close(kText, kTagStart);
        return false;
      case kTagStart:
        if (IsSeparator(c))
          return false;
        if (c == '>')
          state_ = kText;
        else if (c == '!')
          state_ = kDeclaration;
        else
          return Enter(kTagName);
        return false;
      case kTagName:
        if (Gather(c) || IsSeparator(c))
          Close(kTagName, kBetween);
        else if (c == '>')
          Close(kTagName, kText);
        return false;
      case kBetween:
        if (IsSeparator(c))
          return false;
        if (c == '>') {
          state_ = kText;
          return false;
        }
        return Enter(kAttributeName);
      case kAttributeName:
        if (Gather(c) || IsSeparator(c))
          Close(kAttributeName, kAfterAttributeName);
        else if (c == '>')
          Close(kAttributeName, kText);
        else if (c == '=')
          Close(kAttributeName, kBeforeValue);
        return false;
      case kAfterAttributeName:
        return IsSeparator(c) ? false : Enter(kAttributeName);
      case kBeforeValue:
        if (IsSeparator(c))
          return false;
        if (c == '"') {
          state_ = kQuoted;
          return false;
        }
        return Enter(kBare);
      case kQuoted:
        if (Gather(c) || c == '"')
          Close(kQuoted, kBetween);
        return false;
      case kBare:
        if (Gather(c) || IsSeparator(c))
          Close(kBare, kBetween);
        else if (c == '>')
          Close(kBare, kText);
        return false;
      case kDeclaration:
        if (c == '-')
          state_ = kDeclarationDash;
        else if (c == '>')
          state_ = kText;
        return false;
      case kDeclarationDash:
        if (c != '-')
          return Enter(kDeclaration);
        state_ = kComment;
        return false;
      case kComment:
        if (c == '-')
          state_ = kCommentDash;
        return false;
      case kCommentDash:
        if (c != '-')
          return Enter(kComment);
        state_ = kAfterComment;
        return false;
      case kAfterComment:
        if (c == '-')
          state_ = kAfterCommentDash;
        else if (c == '>')
          state_ = kText;
        return false;
      case kAfterCommentDash:
        if (c == '-')
          state_ = kComment;
        else if (c == '>')
          state_ = kText;
        else
          return Enter(kAfterComment);
        return false;
    }
    return false;
  }

  bool Enter(State next) {
    state_ = next;
    return true;
  }

  // Closes the token of `state` and moves on to `next`. A full token keeps
  // its last byte; a shorter one loses it, since that byte ended it.
  void Close(State state, State next) {
    std::string text = token_;
    token_.clear();
    state_ = next;
    if (text.size() < kTokenCapacity)
      text.pop_back();
    text = text.substr(0, text.find('\0'));
    switch (state) {
      case kText:
        openTag_ = 0;
        pendingAttribute_.clear();
        break;
      case kTagName:
        openTag_ = 0;
        pendingAttribute_.clear();
        for (int tag = kTagA; tag <= kTagForm; ++tag) {
          if (FoldedEquals(text, kTags[tag])) {
            openTag_ = tag;
            break;
          }
        }
        break;
      case kAttributeName:
        if (openTag_ == 0 || !IsLinkAttributeOf(openTag_, text))
          break;
        if (pendingAttribute_.empty()) {
          pendingAttribute_ = text;
        } else {
          // A link attribute named again while one is pending: its name is
          // the link.
          Link(text);
        }
        break;
      default:  // a value
        if (!pendingAttribute_.empty())
          Link(text);
        break;
    }
  }

  void Link(const std::string& text) {
    FUZZ_CHECK(openTag_ >= kTagA && openTag_ <= kTagForm, text);
    FUZZ_CHECK(IsLinkAttributeOf(openTag_, pendingAttribute_), pendingAttribute_);
    links.push_back({text, TagCode(openTag_), line_});
    pendingAttribute_.clear();
  }

  State state_ = kText;
  std::string token_;
  int openTag_ = 0;
  std::string pendingAttribute_;  // empty: no link attribute is pending
  LineNumber line_ = 1;
};

// The document as a file that the text reader can open: a file in memory,
// reached through /proc/self/fd.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("document", MFD_CLOEXEC)) {
    FUZZ_CHECK(fd_ >= 0, "memfd_create");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  const std::string& Hold(const std::uint8_t* data, std::size_t size) {
    FUZZ_CHECK(::ftruncate(fd_, 0) == 0, "ftruncate");
    for (std::size_t done = 0; done < size;) {
      ssize_t put = ::pwrite(fd_, data + done, size - done, off_t(done));
      FUZZ_CHECK(put > 0, "pwrite");
      done += std::size_t(put);
    }
    return path_;
  }

 private:
  int fd_;
  std::string path_;
};

std::vector<std::uint8_t> ReadThroughTextReader(const std::string& path) {
  PosixFileSystem files;
  TextReader reader;
  FUZZ_CHECK(reader.Open(files, path), path);
  std::vector<std::uint8_t> text;
  for (auto chunk = reader.NextChunk(); !chunk.empty(); chunk = reader.NextChunk())
    text.insert(text.end(), chunk.begin(), chunk.end());
  return text;
}

}  // namespace
}  // namespace zarvinek

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarvinek;
  static MemoryFile file;
  const std::vector<std::uint8_t> text = ReadThroughTextReader(file.Hold(data, size));

  RecordingSink whole;
  {
    HtmlScanner scanner;
    scanner.Feed(text, whole);
  }
  // Both loops, fed one byte at a time and in pieces of 1 to 61 bytes (the
  // sizes taken from the text itself, so that the fuzzer steers where the
  // pieces end).
  for (bool byTable : {false, true}) {
    for (bool bytewise : {true, false}) {
      RecordingSink pieces;
      HtmlScanner scanner;
      for (std::size_t at = 0; at < text.size();) {
        std::size_t piece = bytewise ? 1 : 1 + text[at] % 61;
        auto bytes = std::span(text).subspan(at, std::min(piece, text.size() - at));
        byTable ? scanner.FeedByTable(bytes, pieces) : scanner.Feed(bytes, pieces);
        at += bytes.size();
      }
      FUZZ_CHECK(whole.links == pieces.links,
                 std::string(byTable ? "the table" : "the fast loop") + ", fed " +
                     (bytewise ? "byte by byte" : "in pieces") + ", found other links");
    }
  }
  RecordingSink byTable;
  ScanHtmlBytesByTable(text, byTable);
  FUZZ_CHECK(whole.links == byTable.links, "the fast loop found other links than the table");

  LineNumber lines = 1;
  for (std::uint8_t byte : text)
    lines += byte == '\n';
  LineNumber previous = 1;
  for (const FoundLink& link : whole.links) {
    FUZZ_CHECK(link.text.size() <= kTokenCapacity, Describe(link));
    FUZZ_CHECK(link.text.find('\r') == std::string::npos, Describe(link));
    FUZZ_CHECK(link.text.find('\0') == std::string::npos, Describe(link));
    FUZZ_CHECK(link.line >= previous && link.line <= lines, Describe(link));
    previous = link.line;
  }

  ScannerModel model(fuzz::AsText(data, size));
  FUZZ_CHECK(model.links.size() == whole.links.size(),
             std::to_string(model.links.size()) + " links in the model, " +
                 std::to_string(whole.links.size()) + " found");
  for (std::size_t i = 0; i < whole.links.size(); ++i)
    FUZZ_CHECK(model.links[i] == whole.links[i],
               Describe(model.links[i]) + " in the model, " + Describe(whole.links[i]) + " found");
  return 0;
}

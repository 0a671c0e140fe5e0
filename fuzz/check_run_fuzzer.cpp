// Fuzzes a whole run of zarvinek-check over a small site that the input
// generates in a temporary directory:
//
//   byte 0, 1   the options: each bit one option of the command line;
//   byte 2      the depth limit, the directory file and the starting FILEs;
//   then        up to eight documents, separated by the byte 0xFE. A byte
//               below 128 stands for a piece of HTML or of a path (a tag
//               with its link attribute, a quote, a name of the site, "../",
//               ...), a byte from 128 up for itself.
//
// Beside the documents the site holds a directory without a directory file,
// a FIFO, a dangling symbolic link and a link that loops back to its own
// directory. Properties checked beyond "no crash":
//   - a run scans each path at most once (under the run's comparison);
//   - the statistics count exactly the documents listed as processed;
//   - every message goes to standard error after "zarvinek-check: ";
//   - the file of -o holds the result lines, each ended by CR LF;
//   - a report in JSON Lines or SARIF is valid UTF-8 and well-formed JSON,
//     whatever bytes the site's paths and links hold;
//   - the exit status is 0, 1 or 2.
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/check_command.h"
#include "fuzz/fuzz_check.h"
#include "tests/temp_dir.h"

namespace zarvinek {
namespace {

namespace fs = std::filesystem;

// Where the documents go; "A.HTM" and "a.htm" differ only in case.
constexpr std::array<std::string_view, 8> kDocuments = {
    "index.htm", "a.htm", "A.HTM", "b.htm", "d/index.htm", "d/c.htm", "d/e/f.htm", "d/e/index.htm",
};
// Besides the documents: names that are not files, and one that is nothing.
constexpr std::array<std::string_view, 4> kOtherStarts = {"d", "pipe", "nosuch.htm", "dangling"};

constexpr std::array<std::string_view, 64> kPieces = {
    "<A HREF=",
    "<a href=",
    "<IMG SRC=",
    "<IMG LOWSRC=",
    "<FRAME SRC=",
    "<AREA HREF=",
    "<LINK HREF=",
    "<SCRIPT SRC=",
    "<FORM ACTION=",
    "<A NAME=x HREF=",
    "<A HREF HREF=",
    "<BODY ",
    "\"",
    ">",
    " ",
    "=",
    "<",
    "<!--",
    "-->",
    "<!DOCTYPE html>",
    "index.htm",
    "a.htm",
    "A.HTM",
    "b.htm",
    "c.htm",
    "f.htm",
    "d/",
    "d",
    "e/",
    "e",
    "../",
    "./",
    "/",
    "//",
    "\\",
    "#top",
    "?q=1",
    "mailto:x",
    "C:",
    "missing.htm",
    "empty/",
    "empty",
    "pipe",
    "dangling",
    "loop/",
    "d/loop/",
    "..",
    ".",
    "INDEX.HTM",
    "D/",
    "x",
    "-",
    "--",
    "\t",
    "HREF",
    "SRC",
    "'",
    "d/e/",
    "../../",
    "#",
    "?",
    ".htm",
    "index",
    "&amp;",
};

// The options that bits 0 to 15 of the first two bytes stand for.
constexpr std::array<std::string_view, 14> kFlags = {
    "--follow",   "--root-links",   "--case-sensitive", "--show-depth",   "--show-unchecked",
    "--show-ok",  "--show-already", "--show-same",      "--stats",        "--list-files",
    "--show-all", "--yes",          "--format=json",    "--format=sarif",
};
// Each a depth limit: a run without one can grow past any memory (see
// below).
constexpr std::array<std::string_view, 8> kDepths = {"-2", "0", "1", "2", "3", "2", "1", "x"};
// Inputs beyond this are passed over, to keep each run small.
constexpr std::size_t kMaxInput = 1024;

class Site {
 public:
  Site() : root_(dir_.path()) {
    fs::create_directories(root_ / "d" / "e");
    fs::create_directories(root_ / "empty");
    FUZZ_CHECK(::mkfifo((root_ / "pipe").c_str(), 0600) == 0, "mkfifo");
    fs::create_symlink("nowhere", root_ / "dangling");
    fs::create_directory_symlink(".", root_ / "d" / "loop");
    fs::current_path(root_);
  }
  ~Site() {
    std::error_code ignored;
    fs::current_path(root_.parent_path(), ignored);
  }

  // Writes document `i`, or removes it when the input gives none.
  void Put(std::size_t i, const std::string* bytes) {
    const fs::path path = root_ / kDocuments[i];
    if (bytes == nullptr) {
      std::error_code ignored;
      fs::remove(path, ignored);
      return;
    }
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes->data(), std::streamsize(bytes->size()));
  }

 private:
  testing::TempDir dir_;
  const fs::path root_;
};

std::string Expand(std::string_view encoded) {
  std::string html;
  for (char c : encoded) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < kPieces.size() * 2)
      html += kPieces[byte % kPieces.size()];
    else
      html += c;
  }
  return html;
}

bool IsLinkLine(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9')
    ++i;
  return i + 1 < line.size() && std::string_view("*!#:@").find(line[i]) != std::string_view::npos &&
         line[i + 1] == ' ';
}

std::string FoldedToCapitals(std::string_view path) {
  std::string folded(path);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z')
      c = char(c - 'a' + 'A');
  }
  return folded;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// A strict reader of one JSON value, enough to tell well-formed JSON: the
// grammar of RFC 8259, with strings checked for their escapes and for valid
// UTF-8 (no surrogate code points in the bytes themselves).
class JsonChecker {
 public:
  explicit JsonChecker(std::string_view text) : text_(text) {}

  // True when the whole text is one JSON value, with white space around.
  bool WholeValue() {
    SkipSpace();
    if (!Value())
      return false;
    SkipSpace();
    return at_ == text_.size();
  }

 private:
  bool Value() {
    if (++depth_ > 64 || at_ >= text_.size())
      return false;
    bool ok = false;
    switch (text_[at_]) {
      case '{':
        ok = Container('}', true);
        break;
      case '[':
        ok = Container(']', false);
        break;
      case '"':
        ok = String();
        break;
      case 't':
        ok = Word("true");
        break;
      case 'f':
        ok = Word("false");
        break;
      case 'n':
        ok = Word("null");
        break;
      default:
        ok = Number();
    }
    --depth_;
    return ok;
  }

  bool Container(char close, bool members) {
    ++at_;
    SkipSpace();
    if (Take(close))
      return true;
    for (;;) {
      if (members) {
        if (at_ >= text_.size() || text_[at_] != '"' || !String())
          return false;
        SkipSpace();
        if (!Take(':'))
          return false;
        SkipSpace();
      }
      if (!Value())
        return false;
      SkipSpace();
      if (Take(close))
        return true;
      if (!Take(','))
        return false;
      SkipSpace();
    }
  }

  bool String() {
    ++at_;  // the opening quote
    while (at_ < text_.size()) {
      auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20)
        return false;
      if (c == '\\') {
        if (++at_ >= text_.size())
          return false;
        char e = text_[at_++];
        if (e == 'u') {
          for (int i = 0; i < 4; ++i, ++at_) {
            if (at_ >= text_.size() || !std::isxdigit(static_cast<unsigned char>(text_[at_])))
              return false;
          }
        } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
          return false;
        }
        continue;
      }
      if (!Utf8Character())
        return false;
    }
    return false;
  }

  // One character of valid UTF-8 at `at_`.
  bool Utf8Character() {
    auto lead = static_cast<unsigned char>(text_[at_]);
    int more = -1;  // continuation bytes after the lead; -1: no lead byte
    if (lead < 0x80)
      more = 0;
    else if (lead >= 0xC2 && lead <= 0xDF)
      more = 1;
    else if ((lead & 0xF0) == 0xE0)
      more = 2;
    else if (lead >= 0xF0 && lead <= 0xF4)
      more = 3;
    if (more < 0 || at_ + std::size_t(more) >= text_.size())
      return false;
    std::uint32_t code = more == 0 ? lead : lead & (0x3F >> more);
    for (int i = 1; i <= more; ++i) {
      auto next = static_cast<unsigned char>(text_[at_ + std::size_t(i)]);
      if ((next & 0xC0) != 0x80)
        return false;
      code = code << 6 | (next & 0x3F);
    }
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    if (code < kLeast[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    at_ += std::size_t(more) + 1;
    return true;
  }

  bool Number() {
    std::size_t start = at_;
    Take('-');
    if (Take('0')) {
    } else if (!Digits()) {
      return false;
    }
    if (Take('.') && !Digits())
      return false;
    if (Take('e') || Take('E')) {
      if (!Take('+'))
        Take('-');
      if (!Digits())
        return false;
    }
    return at_ > start;
  }

  bool Digits() {
    std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
      ++at_;
    return at_ > start;
  }

  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word)
      return false;
    at_ += word.size();
    return true;
  }

  bool Take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void SkipSpace() {
    while (at_ < text_.size() && std::string_view(" \t\n\r").find(text_[at_]) != std::string::npos)
      ++at_;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  int depth_ = 0;
};

}  // namespace
}  // namespace zarvinek

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarvinek;
  static Site site;
  if (size < 3 || size > kMaxInput)
    return 0;
  const unsigned flags = data[0] | unsigned(data[1]) << 8;
  const std::uint8_t choice = data[2];

  std::vector<std::string> documents;
  std::string_view rest = fuzz::AsText(data + 3, size - 3);
  while (documents.size() < kDocuments.size()) {
    std::size_t end = rest.find('\xFE');
    documents.push_back(Expand(rest.substr(0, end)));
    if (end == std::string_view::npos)
      break;
    rest = rest.substr(end + 1);
  }
  for (std::size_t i = 0; i < kDocuments.size(); ++i)
    site.Put(i, i < documents.size() ? &documents[i] : nullptr);

  std::vector<std::string> args;
  for (std::size_t bit = 0; bit < kFlags.size(); ++bit) {
    if (flags & (1u << bit))
      args.emplace_back(kFlags[bit]);
  }
  // Always listed, so that every scan can be seen.
  args.emplace_back("--list-files");
  args.emplace_back("--stats");
  const bool caseSensitive = flags & (1u << 2);
  // Every path is a document of its own, and a link that adds an empty
  // component ("a//b.htm") names the same file by a new path, so a site
  // that links to itself that way gives ever new documents, each chain
  // ended only by the system's limit of 4096 bytes on a path: without a
  // depth limit such a run grows beyond any memory. Hence a limit whenever
  // links are followed (bit 14 follows with a limit alone).
  if (flags & (1u << 0 | 1u << 14)) {
    args.emplace_back("--depth");
    args.emplace_back(kDepths[choice & 7]);
  }
  if (flags & (1u << 15)) {
    args.emplace_back("--directory-file");
    args.emplace_back((choice & 8) ? "d/index.htm" : "index.htm");
  }
  const bool withOutput = choice & 16;
  if (withOutput) {
    args.emplace_back("-o");
    args.emplace_back("out.txt");
  }
  // Bits 5 to 7: up to three starting FILEs, documents or others.
  for (int i = 0; i < (choice >> 5) % 4; ++i) {
    std::size_t pick = (choice >> (i + 3)) % (kDocuments.size() + kOtherStarts.size());
    args.emplace_back(pick < kDocuments.size() ? kDocuments[pick]
                                               : kOtherStarts[pick - kDocuments.size()]);
  }

  std::ostringstream out, err;
  const int status = RunCheckCommand(args, out, err);
  if (std::getenv("ZARVINEK_FUZZ_SHOW") != nullptr) {  // to read what an input does
    for (const std::string& arg : args)
      std::fprintf(stderr, "%s ", arg.c_str());
    std::fprintf(stderr, "-> %d\n%s%s", status, out.str().c_str(), err.str().c_str());
  }
  FUZZ_CHECK(status == kExitClean || status == kExitProblems || status == kExitTrouble,
             std::to_string(status));
  for (const std::string& line : Lines(err.str()))
    FUZZ_CHECK(line.starts_with("zarvinek-check: "), line);

  const bool jsonLines = flags & (1u << 12) && !(flags & (1u << 13));
  const bool sarif = flags & (1u << 13);
  if (jsonLines || sarif) {
    if (out.str().empty()) {
      // Nothing to report: a usage error, or nothing to check.
    } else if (sarif) {
      FUZZ_CHECK(JsonChecker(out.str()).WholeValue(), "SARIF that is no JSON:\n" + out.str());
    } else {
      for (const std::string& line : Lines(out.str()))
        FUZZ_CHECK(JsonChecker(line).WholeValue(), "a JSON line that is no JSON: " + line);
    }
    std::error_code ignored;
    std::filesystem::remove("out.txt", ignored);
    return 0;
  }

  // The result lines run up to the empty line in front of the statistics.
  const std::vector<std::string> lines = Lines(out.str());
  std::set<std::string> scanned;
  std::size_t processed = 0;
  std::string resultFile;
  std::size_t i = 0;
  for (; i < lines.size() && !lines[i].empty(); ++i) {
    resultFile += lines[i] + "\r\n";
    if (IsLinkLine(lines[i]))
      continue;
    ++processed;
    const std::string key = caseSensitive ? lines[i] : FoldedToCapitals(lines[i]);
    FUZZ_CHECK(scanned.insert(key).second, "scanned twice: " + lines[i]);
  }
  if (i + 1 < lines.size()) {
    const std::string expected = "prozkoumaných souborů: " + std::to_string(processed);
    FUZZ_CHECK(lines[i + 1] == expected, lines[i + 1] + " but " + expected);
  }
  if (withOutput && status != kExitTrouble) {
    std::ifstream in("out.txt", std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FUZZ_CHECK(written == resultFile, "the result file differs from the result lines");
  }
  std::error_code ignored;
  std::filesystem::remove("out.txt", ignored);
  return 0;
}

// Fuzzes a whole run of zarvinek-check over a small site that the input
// generates in a temporary directory:
//
//   byte 0, 1   the options: each bit one option of the command line;
//   byte 2      the depth limit, the directory file, -o and the starting
//               FILEs;
//   byte 3      what -o names (a new file, a document, a name with a line
//               feed, a directory, a dangling link, ...), --orphans, and
//               whether the starting FILEs may have hostile names;
//   then        up to ten documents, separated by the byte 0xFE. A byte
//               below 128 stands for a piece of HTML or of a path (a tag
//               with its link attribute, a quote, a name of the site, "../",
//               ...), a byte from 128 up for itself.
//
// Beside the documents the site holds a directory without a directory file,
// a FIFO, a dangling symbolic link and a link that loops back to its own
// directory; two documents have hostile names (a line feed; an ESC, a DEL
// and a byte that is no UTF-8). Properties checked beyond "no crash":
//   - a run scans each path at most once (under the run's comparison);
//   - the statistics count exactly the documents listed as processed;
//   - every message goes to standard error after "zarvinek-check: ", and
//     neither stream holds a control byte but TAB and the line feeds that
//     end lines;
//   - the file of -o holds the result lines, each ended by CR LF, with the
//     bytes that standard output shows escaped;
//   - no document is changed but by -o naming it, and a document that the
//     run checked is never the file of -o (that run is refused); no
//     temporary file is left;
//   - no orphan file is a document that the run checked;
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
#include <optional>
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
// The last two have names that a terminal or a log must not get as they are.
constexpr std::array<std::string_view, 10> kDocuments = {
    "index.htm", "a.htm",     "A.HTM",         "b.htm",         "d/index.htm",
    "d/c.htm",   "d/e/f.htm", "d/e/index.htm", "new\nline.htm", "esc\x1b[1m\x7f\xff.htm",
};
// The starting FILEs to choose from: the first eight documents, names that
// are not documents, and one that is nothing; with byte 3 bit 5 also the
// hostile names and a missing one with a carriage return.
constexpr std::array<std::string_view, 15> kStarts = {
    "index.htm",
    "a.htm",
    "A.HTM",
    "b.htm",
    "d/index.htm",
    "d/c.htm",
    "d/e/f.htm",
    "d/e/index.htm",
    "d",
    "pipe",
    "nosuch.htm",
    "dangling",
    "new\nline.htm",
    "esc\x1b[1m\x7f\xff.htm",
    "cr\r.htm",
};
// What -o names, by byte 3 bits 0 to 2: a new file (the first, so that the
// inputs that know no byte 3 keep theirs), documents under several
// spellings, a new file through a looping link with an ESC in its name, a
// dangling link and a directory.
constexpr std::array<std::string_view, 8> kOutputs = {
    "out.txt",      "index.htm",          "d/../a.htm", "new\nline.htm",
    "d/loop/c.htm", "d/loop/out\x1b.txt", "dangling",   "d",
};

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
    "new\nline.htm",
    "esc\x1b[1m\x7f\xff.htm",
};

// The options that bits 0 to 15 of the first two bytes stand for.
constexpr std::array<std::string_view, 14> kFlags = {
    "--follow",   "--root-links",   "--case-sensitive", "--show-depth",   "--show-unchecked",
    "--show-ok",  "--show-already", "--show-same",      "--stats",        "--list-files",
    "--show-all", "--yes",          "--format=json",    "--format=sarif",
};
// Each a depth limit that the command line takes (a negative one other than
// -1 is a usage error): a run without one can grow past any memory (see
// below).
constexpr std::array<std::string_view, 8> kDepths = {"1x", "0", "1", "2", "3", "2", "1", "x"};
// Inputs beyond this are passed over, to keep each run small. As large as
// libFuzzer's own limit (-max_len 4096), so that `make fuzz` (-len_control=0)
// wastes none: enough pieces for a link beyond the system's 4096 bytes of
// path.
constexpr std::size_t kMaxInput = 4096;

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

  // Removes what -o may have made that is no document.
  void RemoveOutputs() {
    std::error_code ignored;
    for (const char* made : {"out.txt", "nowhere", "d/out\x1b.txt"})
      fs::remove(root_ / made, ignored);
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

// The bytes as zarvinek-check shows them on a terminal: every control
// byte but TAB, and DEL, escaped; here the line feed always.
std::string Escape(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == '\n') {
      shown += "\\n";
    } else if (byte == '\r') {
      shown += "\\r";
    } else if ((byte < 0x20 && byte != '\t') || byte == 0x7F) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

std::string Escape(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& name : names)
    all += Escape(name) + " ";
  return all;
}

// The other way, for a text that holds no backslash of its own.
std::string Unescape(std::string_view shown) {
  std::string bytes;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] != '\\' || i + 1 == shown.size()) {
      bytes += shown[i];
    } else if (shown[i + 1] == 'n' || shown[i + 1] == 'r') {
      bytes += shown[++i] == 'n' ? '\n' : '\r';
    } else if (shown[i + 1] == 'x' && i + 3 < shown.size()) {
      bytes += char(std::stoi(std::string(shown.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      bytes += shown[i];
    }
  }
  return bytes;
}

// What the text-mode writing turned each line feed into, undone: a CR LF
// can only come from a line feed, since a carriage return stays alone.
std::string CrLfToLf(std::string_view written) {
  std::string text;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\r' && i + 1 < written.size() && written[i + 1] == '\n')
      continue;
    text += written[i];
  }
  return text;
}

std::optional<std::string> RealPath(const std::string& path) {
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr)
    return std::nullopt;
  std::string result(real);
  std::free(real);
  return result;
}

// The hidden names of the site: only a temporary file of -o could be one.
std::vector<std::string> TemporaryFiles() {
  std::vector<std::string> hidden;
  std::error_code error;
  for (fs::recursive_directory_iterator entry(".", error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().starts_with("."))
      hidden.push_back(entry->path().string());
  }
  return hidden;
}

}  // namespace
}  // namespace zarvinek

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zarvinek;
  static Site site;
  if (size < 4 || size > kMaxInput)
    return 0;
  const unsigned flags = data[0] | unsigned(data[1]) << 8;
  const std::uint8_t choice = data[2];
  const std::uint8_t extras = data[3];

  std::vector<std::string> documents;
  std::string_view rest = fuzz::AsText(data + 4, size - 4);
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
  const std::string output(kOutputs[extras & 7]);
  // The file that -o would replace, as it stood before the run.
  const std::optional<std::string> outputTarget = withOutput ? RealPath(output) : std::nullopt;
  if (withOutput) {
    args.emplace_back("-o");
    args.emplace_back(output);
  }
  if (extras & 8)
    args.insert(args.end(), {"--orphans", "."});
  else if (extras & 16)
    args.insert(args.end(), {"--orphans=d"});
  // Bits 5 to 7: up to three starting FILEs, documents or others.
  const std::size_t starts = (extras & 32) ? kStarts.size() : 12;
  for (int i = 0; i < (choice >> 5) % 4; ++i)
    args.emplace_back(kStarts[(choice >> (i + 3)) % starts]);

  std::ostringstream out, err;
  const int status = RunCheckCommand(args, out, err);
  if (std::getenv("ZARVINEK_FUZZ_SHOW") != nullptr) {  // to read what an input does
    for (const std::string& arg : args)
      std::fprintf(stderr, "%s ", Escape(arg).c_str());
    std::fprintf(stderr, "-> %d\n%s%s", status, out.str().c_str(), err.str().c_str());
  }
  FUZZ_CHECK(status == kExitClean || status == kExitProblems || status == kExitTrouble,
             std::to_string(status));
  for (const std::string& line : Lines(err.str()))
    FUZZ_CHECK(line.starts_with("zarvinek-check: "), line);
  const bool jsonLines = flags & (1u << 12) && !(flags & (1u << 13));
  const bool sarif = flags & (1u << 13);
  // JSON escapes every C0 control byte in its strings, but may keep a DEL
  // as it is, as JSON allows; the text is escaped by the program itself.
  const std::string shownOut = out.str();
  const std::string shownErr = err.str();
  for (const std::string* stream : {&shownOut, &shownErr}) {
    const bool json = stream == &shownOut && (jsonLines || sarif);
    for (char c : *stream) {
      const auto byte = static_cast<unsigned char>(c);
      FUZZ_CHECK((byte >= 0x20 && (byte != 0x7F || json)) || byte == '\t' || byte == '\n',
                 "a control byte reaches the terminal: " + Escape(*stream));
    }
  }
  FUZZ_CHECK(TemporaryFiles().empty(), "left behind: " + Escape(TemporaryFiles()));
  // A document changes only as the file of -o, and only when the run went
  // on to the end.
  for (std::size_t i = 0; i < documents.size(); ++i) {
    std::ifstream in(std::string(kDocuments[i]), std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (now != documents[i]) {
      FUZZ_CHECK(status != kExitTrouble && outputTarget &&
                     RealPath(std::string(kDocuments[i])) == outputTarget,
                 "a document changed: " + Escape(kDocuments[i]));
    }
  }

  if (jsonLines || sarif) {
    if (out.str().empty()) {
      // Nothing to report: a usage error, or nothing to check.
    } else if (sarif) {
      FUZZ_CHECK(JsonChecker(out.str()).WholeValue(), "SARIF that is no JSON:\n" + out.str());
    } else {
      for (const std::string& line : Lines(out.str()))
        FUZZ_CHECK(JsonChecker(line).WholeValue(), "a JSON line that is no JSON: " + line);
    }
    site.RemoveOutputs();
    return 0;
  }

  // The result lines run up to the empty line in front of the orphan files
  // or the statistics.
  const std::vector<std::string> lines = Lines(out.str());
  std::set<std::string> scanned;
  std::set<std::string> scannedFiles;  // real paths
  std::size_t processed = 0;
  std::string shownResults;  // as standard output shows them, line feeds escaped too
  std::size_t i = 0;
  for (; i < lines.size() && !lines[i].empty(); ++i) {
    shownResults += lines[i] + "\\n";
    if (IsLinkLine(lines[i]))
      continue;
    ++processed;
    const std::string key = caseSensitive ? lines[i] : FoldedToCapitals(lines[i]);
    FUZZ_CHECK(scanned.insert(key).second, "scanned twice: " + lines[i]);
    // A document's path holds no backslash (each became '/'), so its
    // escapes read back unambiguously.
    if (std::optional<std::string> real = RealPath(Unescape(lines[i]))) {
      FUZZ_CHECK(!(real == outputTarget && status != kExitTrouble),
                 "the result file is a document of the run: " + lines[i]);
      scannedFiles.insert(*real);
    }
  }
  if (i + 1 < lines.size() && lines[i + 1].starts_with("Files below '")) {
    for (i += 2; i < lines.size() && !lines[i].empty(); ++i) {
      std::optional<std::string> real = RealPath(Unescape(lines[i]));
      FUZZ_CHECK(!real || scannedFiles.count(*real) == 0, "a document is an orphan: " + lines[i]);
    }
  }
  if (i + 1 < lines.size() && status != kExitTrouble) {
    const std::string expected = "documents processed: " + std::to_string(processed);
    FUZZ_CHECK(lines[i + 1] == expected, lines[i + 1] + " but " + expected);
  }
  if (withOutput && status != kExitTrouble) {
    std::ifstream in(output, std::ios::binary);
    std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FUZZ_CHECK(Escape(CrLfToLf(written)) == shownResults,
               "the result file differs from the result lines");
  }
  site.RemoveOutputs();
  return 0;
}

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
//   - the exit status is 0, 1 or 2.
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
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
    "--follow",   "--root-links",   "--case-sensitive", "--show-depth", "--show-unchecked",
    "--show-ok",  "--show-already", "--show-same",      "--stats",      "--list-files",
    "--show-all", "--yes",          "--follow",         "--show-ok",
};
// Each a depth limit: a run without one can grow past any memory (see
// below).
constexpr std::array<std::string_view, 8> kDepths = {"-2", "0", "1", "2", "3", "2", "1", "x"};
// Inputs beyond this are passed over, to keep each run small.
constexpr std::size_t kMaxInput = 1024;

class Site {
 public:
  Site() {
    std::string pattern = (fs::temp_directory_path() / "zarvinek-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
    root_ = pattern;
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
    fs::remove_all(root_, ignored);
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
  fs::path root_;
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
  if (flags & (1u << 0 | 1u << 12 | 1u << 14)) {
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

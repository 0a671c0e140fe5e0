// A check run pointed at what may lie on a disk besides documents: FIFOs,
// sockets, devices, directories, broken and looping symbolic links, names
// and paths longer than the system takes, documents that vanish mid-run.
// Each ends in a verdict or a message and the run goes on; none may hang
// (ctest's timeout catches a hang).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <dirent.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "engine/check_run.h"
#include "platform/posix_file_system.h"
#include "tests/check_command_fixture.h"
#include "tests/test_util.h"

namespace zarvinek {
namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

using testing::WatchedOutput;

// Removes `name` in the directory `parent` with everything below it,
// however deep: paths longer than the system takes are never formed.
void RemoveTreeAt(int parent, const char* name) {
  int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    ::unlinkat(parent, name, 0);
    return;
  }
  DIR* entries = ::fdopendir(fd);
  if (entries == nullptr) {
    ::close(fd);
    return;
  }
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(entries)) {
    std::string_view entryName = entry->d_name;
    if (entryName != "." && entryName != "..")
      names.emplace_back(entryName);
  }
  for (const std::string& entryName : names)
    RemoveTreeAt(fd, entryName.c_str());
  ::closedir(entries);
  ::unlinkat(parent, name, AT_REMOVEDIR);
}

// A site in a temporary directory that is the working directory, so that
// the result lines show the paths as given. index.htm holds the link of a
// case; the things it may point at are made here.
class HostileSiteTest : public testing::CheckCommandFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkfifo("pipe", 0600), 0);
    MakeSocket("sock");
    fs::create_symlink("nowhere.htm", "dangling.htm");
    fs::create_symlink("loop.htm", "loop.htm");
    fs::create_symlink("loop-b.htm", "loop-a.htm");
    fs::create_symlink("loop-a.htm", "loop-b.htm");
    dir.Write("withindex/index.htm", "");
    dir.MakeDirectory("bare");
    dir.Write("page.htm", "");
  }
  // The tree of PathLongerThanTheSystemTakes is too deep for the temporary
  // directory's own removal.
  void TearDown() override { RemoveTreeAt(AT_FDCWD, kDeepName.c_str()); }

  inline static const std::string kDeepName = std::string(200, 'p');

  static void MakeSocket(const char* name) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string(name).copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
  }
};

TEST_F(HostileSiteTest, EveryLinkGetsAVerdict) {
  struct Case {
    std::string link;
    Args options;
    std::string line;  // the result line; "" for none
  } cases[] = {
      {"pipe", {}, "! index.htm (1): pipe"},
      {"sock", {}, "! index.htm (1): sock"},
      {"/dev/zero", {"--root-links"}, "! index.htm (1): /dev/zero"},
      {"/dev/null", {"--root-links"}, "! index.htm (1): /dev/null"},
      {"withindex/", {"--directory-file", "any/index.htm"}, "* index.htm (1): withindex/"},
      {"withindex", {"--directory-file", "any/index.htm"}, "* index.htm (1): withindex"},
      {"bare/", {"--directory-file", "any/index.htm"}, "! index.htm (1): bare/"},
      {"bare", {"--directory-file", "any/index.htm"}, "! index.htm (1): bare"},
      {"withindex", {}, "! index.htm (1): withindex"},
      {"withindex/", {}, "! index.htm (1): withindex/"},
      {"dangling.htm", {}, "! index.htm (1): dangling.htm"},
      {"loop.htm", {}, "! index.htm (1): loop.htm"},
      {"loop-a.htm", {}, "! index.htm (1): loop-a.htm"},
      {std::string(300, 'n') + ".htm", {}, "! index.htm (1): " + std::string(300, 'n') + ".htm"},
  };
  for (const Case& c : cases) {
    // The link of the case, then one to a page that opens: the run goes on.
    dir.Write("index.htm", "<A HREF=\"" + c.link + "\">\n<A HREF=page.htm>");
    Args args = c.options;
    args.insert(args.end(), {"--follow", "--show-ok", "index.htm"});
    int status = Run(args);
    EXPECT_EQ(out.str(), c.line + "\n* index.htm (2): page.htm\n") << c.link;
    EXPECT_EQ(err.str(), "") << c.link;
    EXPECT_EQ(status, c.line[0] == '!' ? kExitProblems : kExitClean) << c.link;
  }
}

TEST_F(HostileSiteTest, StartingFilesThatAreNoDocumentsAreToldAndPassed) {
  dir.Write("index.htm", "<A HREF=page.htm>");
  const std::string kCannotOpen = "cannot open the HTML document '";
  const struct {
    std::string start;
    std::string message;
  } kCases[] = {
      {"bare",
       "'bare' is a directory, not a document: it holds no index file; give one of its "
       "pages as FILE, or check every page below it with --web"},
      {"withindex/",
       "'withindex/' is a directory, not a document: give its index file "
       "'withindex/index.htm' as FILE, or check every page below it with --web"},
      {"pipe", kCannotOpen + "pipe'"},
      {"sock", kCannotOpen + "sock'"},
      {"/dev/zero", kCannotOpen + "/dev/zero'"},
      {"/dev/null", kCannotOpen + "/dev/null'"},
      {"dangling.htm", kCannotOpen + "dangling.htm'"},
      {"loop.htm", kCannotOpen + "loop.htm'"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Run({"--list-files", "--show-ok", c.start, "index.htm"}), kExitProblems) << c.start;
    EXPECT_EQ(out.str(), c.start + "\nindex.htm\n* index.htm (1): page.htm\n");
    EXPECT_EQ(err.str(), "zarvinek-check: " + c.message + "\n");
  }
}

// Every step of a chain of pages goes some 800 bytes deeper into a tree of
// 200-byte directory names; the page beyond 4096 bytes of path exists but
// cannot be opened by that path. Its line, longer than 1023 bytes, is kept
// whole.
TEST_F(HostileSiteTest, PathLongerThanTheSystemTakes) {
  const std::string& component = kDeepName;
  const std::string step = component + "/" + component + "/" + component + "/" + component + "/";
  constexpr int kSteps = 6;  // 6 * 804 bytes: the last page lies beyond 4096
  int level = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(level, 0);
  for (int i = 0; i <= kSteps; ++i) {
    std::string page = i < kSteps ? "<A HREF=\"" + step + "page.htm\">" : "";
    int fd = ::openat(level, i == 0 ? "index.htm" : "page.htm", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, page.data(), page.size()), ssize_t(page.size()));
    ::close(fd);
    for (int j = 0; j < 4 && i < kSteps; ++j) {
      ASSERT_EQ(::mkdirat(level, component.c_str(), 0700), 0);
      int next = ::openat(level, component.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ASSERT_GE(next, 0);
      ::close(level);
      level = next;
    }
  }
  ::close(level);

  EXPECT_EQ(Run({"--follow", "--list-files", "index.htm"}), kExitProblems);
  std::vector<std::string> lines;
  std::istringstream in(out.str());
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  ASSERT_EQ(lines.size(), 7u) << out.str();  // six pages scanned, then the broken link
  std::string referring;
  for (int i = 0; i < kSteps - 1; ++i)
    referring += step;
  EXPECT_EQ(lines[5], referring + "page.htm");
  EXPECT_GT(referring.size(), 4000u);
  EXPECT_EQ(lines[6], "! " + referring + "page.htm (1): " + step + "page.htm");
  EXPECT_EQ(err.str(), "");
}

// A directory link that leads back to its own directory makes every path a
// new one; the run still ends where the system stops resolving the links.
TEST_F(HostileSiteTest, DirectoryLinkLoopEndsTheRun) {
  dir.Write("d/index.htm", "<A HREF=loop/index.htm>");
  fs::create_directory_symlink(".", "d/loop");
  EXPECT_EQ(Run({"--follow", "--stats", "d/index.htm"}), kExitProblems);
  EXPECT_NE(out.str().find("! d/loop/loop/"), std::string::npos) << out.str();
  EXPECT_EQ(err.str(), "");
}

// page.htm opens when index.htm links to it, and is gone by the time the
// run comes to scan it.
TEST_F(HostileSiteTest, DocumentThatVanishesBeforeItsScan) {
  dir.Write("index.htm", "<A HREF=page.htm><A HREF=other.htm>");
  dir.Write("other.htm", "<A HREF=missing.htm>");
  WatchedOutput watched;
  watched.onLine = [](const std::string& line) {
    if (line == "* index.htm (1): page.htm")
      fs::remove("page.htm");
  };
  std::ostream watchedOut(&watched);
  int status = RunCheckCommand(Args{"--follow", "--show-ok", "index.htm"}, watchedOut, err);
  EXPECT_EQ(status, kExitProblems);
  EXPECT_EQ(
      watched.text,
      "* index.htm (1): page.htm\n* index.htm (1): other.htm\n! other.htm (1): missing.htm\n");
  EXPECT_EQ(err.str(), "zarvinek-check: cannot open the HTML document 'page.htm'\n");
}

// In the window the same run asks Retry or Cancel; Cancel goes on with the
// next document, Retry after the file is back scans it.
TEST_F(HostileSiteTest, VanishedDocumentAsksRetryOrCancel) {
  for (bool retry : {false, true}) {
    dir.Write("page.htm", "<A HREF=gone.htm>");
    dir.Write("index.htm", "<A HREF=page.htm><A HREF=other.htm>");
    dir.Write("other.htm", "<A HREF=missing.htm>");
    testing::FakeCheckHost host;
    host.Check({kBoxFollowLinks, kBoxOk});
    host.afterResultLine = [](std::string_view line) {
      if (line == "* index.htm (1): page.htm")
        fs::remove("page.htm");
    };
    host.retryAnswers = {retry};
    host.beforeRetryAnswer = [&] { dir.Write("page.htm", "<A HREF=gone.htm>"); };
    DocumentList list;
    AddDocument(list, "index.htm", false, 0, 0, nullptr, true);
    PosixFileSystem files;
    CheckTally tally = RunCheck(list, host, files, {}, {});
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].box, testing::FakeCheckHost::Box::kRetryCancel);
    EXPECT_EQ(host.messages[0].text, "Nelze otev\xF8\xEDt vstupn\xED HTML soubor 'page.htm'.");
    std::vector<std::string> expected = {"* index.htm (1): page.htm", "* index.htm (1): other.htm"};
    if (retry)
      expected.push_back("! page.htm (1): gone.htm");
    expected.push_back("! other.htm (1): missing.htm");
    EXPECT_EQ(host.resultLines, expected) << retry;
    EXPECT_EQ(tally.documentsProcessed, 3);
  }
}

}  // namespace
}  // namespace zarvinek

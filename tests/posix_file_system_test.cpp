/*
 * Runs PosixFileSystem against real files, links, FIFOs, sockets and kernel files made or found on
 * the machine. The tests ask the same paths through several methods, because the quick open tests,
 * the readers and the kind queries have to agree on what counts as a readable document. Most work
 * in a temporary directory of their own. The cases with a FIFO also guard against side effects:
 * merely asking about a path must neither block nor disturb another process.
 */
#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/test_util.h"

namespace zarvinek {
namespace {

using testing::TempDir;

// Everything that is not a regular file "cannot be opened", and no case may
// block: a FIFO without a writer would hang a blocking open forever.
class NotAFileTest : public ::testing::Test {
 protected:
  PosixFileSystem files;
  TempDir dir;
  // These members are initialised in the order of declaration, so dir has to stay above them. Most
  // are only names until SetUp creates what they stand for; MakeDirectory below creates its
  // directory at once, and missing.htm is never created.
  std::string fifo = dir.Path("fifo");
  std::string socketPath = dir.Path("sock");
  std::string directory = dir.MakeDirectory("sub");
  std::string dangling = dir.Path("dangling");
  std::string loop = dir.Path("loop");
  std::string missing = dir.Path("missing.htm");

  void SetUp() override {
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(dir.Path("nowhere"), dangling);
    // A link that leads to itself: resolving it fails with too many levels of links, not with a
    // missing file.
    std::filesystem::create_symlink(loop, loop);
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The name must be strictly shorter than the array. copy() writes no terminating zero, so the
    // last one has to come from the zeroed address.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    // Binding creates the socket's entry in the file system. The entry outlives the descriptor, so
    // closing it still leaves a socket file for the tests.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
  }
};

TEST_F(NotAFileTest, OpenTestAndReaderRefuseWithoutBlocking) {
  // The two devices open without complaint, so a successful open proves nothing here: the type of
  // the file has to be looked at. Reading /dev/zero to its end would never finish.
  for (const std::string& path :
       {fifo, socketPath, directory, dangling, loop, missing, std::string(),
        std::string("/dev/null"), std::string("/dev/zero")}) {
    EXPECT_FALSE(files.CanOpenForReading(path)) << path;
    EXPECT_EQ(files.OpenForReading(path), nullptr) << path;
    // Taken for a regular file by mistake, the path is still refused on
    // its descriptor.
    EXPECT_FALSE(files.CanOpenKnownRegularFile(path)) << path;
    EXPECT_EQ(files.OpenKnownRegularFile(path), nullptr) << path;
  }
}

TEST_F(NotAFileTest, OnlyADirectoryIsADirectory) {
  EXPECT_TRUE(files.IsDirectory(directory));
  EXPECT_TRUE(files.IsDirectory(dir.Path("sub/../sub")));
  std::string linkToDirectory = dir.Path("link");
  std::filesystem::create_directory_symlink(directory, linkToDirectory);
  EXPECT_TRUE(files.IsDirectory(linkToDirectory));
  // The links here lead to nothing or to themselves, so following them, as for the link above,
  // yields no directory.
  for (const std::string& path : {fifo, socketPath, dangling, loop, missing, std::string()}) {
    EXPECT_FALSE(files.IsDirectory(path)) << path;
  }
  EXPECT_FALSE(files.IsDirectory(dir.Write("file.htm", "x")));
}

TEST(PosixFileSystemTest, RegularFileAndLinkToItOpen) {
  PosixFileSystem files;
  TempDir dir;
  std::string file = dir.Write("page.htm", "x");
  std::string link = dir.Path("alias.htm");
  std::filesystem::create_symlink(file, link);
  // An empty file opens like any other; having no bytes is no reason to refuse it.
  for (const std::string& path : {file, link, dir.Write("empty.htm", "")}) {
    EXPECT_TRUE(files.CanOpenForReading(path)) << path;
    EXPECT_TRUE(files.CanOpenKnownRegularFile(path)) << path;
    EXPECT_NE(files.OpenKnownRegularFile(path), nullptr) << path;
  }
}

TEST(PosixFileSystemTest, KindsIdentityAndCanonicalPaths) {
  PosixFileSystem files;
  TempDir dir;
  const std::string file = dir.Write("site/a.htm", "x");
  const std::string sub = dir.MakeDirectory("site/sub");
  std::filesystem::create_symlink("a.htm", dir.Path("site/alias.htm"));
  std::filesystem::create_symlink("nothing.htm", dir.Path("site/dangling.htm"));
  std::filesystem::create_hard_link(file, dir.Path("site/hard.htm"));
  // The temporary directory may itself be reached through a symbolic link, so the expected paths
  // start from its resolved form and not from dir.path().
  const std::string canonicalDir = std::filesystem::canonical(dir.path()).string();
  // kind is what the path leads to, entryKind what stands under the name itself, with a final link
  // not followed. They differ just for alias.htm and dangling.htm. The path through
  // site/missing/.. is missing although folding the text would give a.htm, because the system has
  // to walk through each directory; canonical is empty whenever the path leads nowhere.
  struct Case {
    std::string path;
    FileKind kind;
    FileKind entryKind;
    std::optional<std::string> canonical;
  } cases[] = {
      {file, FileKind::kRegular, FileKind::kRegular, canonicalDir + "/site/a.htm"},
      {dir.Path("site/sub/../a.htm"), FileKind::kRegular, FileKind::kRegular,
       canonicalDir + "/site/a.htm"},
      {dir.Path("site/alias.htm"), FileKind::kRegular, FileKind::kSymbolicLink,
       canonicalDir + "/site/a.htm"},
      {dir.Path("site/dangling.htm"), FileKind::kMissing, FileKind::kSymbolicLink, std::nullopt},
      {sub + "/", FileKind::kDirectory, FileKind::kDirectory, canonicalDir + "/site/sub"},
      {dir.Path("site/missing/../a.htm"), FileKind::kMissing, FileKind::kMissing, std::nullopt},
      {"/dev/null", FileKind::kOther, FileKind::kOther, "/dev/null"},
      {"", FileKind::kMissing, FileKind::kMissing, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files.KindOf(c.path), c.kind) << c.path;
    EXPECT_EQ(files.KindOfEntry(c.path), c.entryKind) << c.path;
    EXPECT_EQ(files.CanonicalPath(c.path), c.canonical) << c.path;
  }
  // Identity belongs to the file and not to its name: a symbolic link and a hard link both give
  // that of a.htm, while a dangling link has none.
  const std::optional<FileIdentity> identity = files.IdentityOf(file);
  ASSERT_TRUE(identity.has_value());
  EXPECT_EQ(files.IdentityOf(dir.Path("site/alias.htm")), identity);
  EXPECT_EQ(files.IdentityOf(dir.Path("site/hard.htm")), identity);
  EXPECT_NE(files.IdentityOf(sub), identity);
  EXPECT_EQ(files.IdentityOf(dir.Path("site/dangling.htm")), std::nullopt);
}

TEST(PosixFileSystemTest, ListsEntriesWithTheKindsOfTheEntriesThemselves) {
  PosixFileSystem files;
  TempDir dir;
  dir.Write("site/a.htm", "");
  dir.MakeDirectory("site/sub");
  std::filesystem::create_directory_symlink("sub", dir.Path("site/link"));
  ASSERT_EQ(::mkfifo(dir.Path("site/fifo").c_str(), 0600), 0);
  std::vector<DirectoryEntry> entries;
  std::string error;
  ASSERT_TRUE(files.ListDirectory(dir.Path("site"), entries, error)) << error;
  // A directory is listed in no promised order, so the entries are sorted before they are
  // compared.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  // The link to a directory is listed as a link, so a caller can decide for itself whether to go
  // through it.
  EXPECT_EQ(entries, (std::vector<DirectoryEntry>{{"a.htm", FileKind::kRegular},
                                                  {"fifo", FileKind::kOther},
                                                  {"link", FileKind::kSymbolicLink},
                                                  {"sub", FileKind::kDirectory}}));
  // The messages are the system's texts for ENOTDIR and ENOENT. What a failed call leaves in
  // entries is not checked.
  EXPECT_FALSE(files.ListDirectory(dir.Path("site/a.htm"), entries, error));
  EXPECT_EQ(error, "Not a directory");
  EXPECT_FALSE(files.ListDirectory(dir.Path("missing"), entries, error));
  EXPECT_EQ(error, "No such file or directory");
}

TEST(PosixFileSystemTest, WholeFileKeepsEveryByte) {
  PosixFileSystem files;
  TempDir dir;
  std::string bytes(600 * 1024, 'x');  // more than one read
  // The length is given because the text holds a zero byte, at which a plain C string would end:
  // two line-end bytes, 0x1A, the zero and three letters make 7.
  bytes += std::string("\r\n\x1A\0end", 7);
  const std::string path = dir.Write("a.htm", bytes);
  // Filled beforehand to show that reading replaces the contents and does not append to them.
  std::string read = "left over";
  ASSERT_TRUE(files.ReadWholeFile(path, read));
  EXPECT_EQ(read, bytes);
  EXPECT_TRUE(files.ReadWholeFile(dir.Write("empty.htm", ""), read));
  EXPECT_EQ(read, "");
  EXPECT_FALSE(files.ReadWholeFile(dir.Path("missing.htm"), read));
  EXPECT_FALSE(files.ReadWholeFile(dir.path().string(), read));
}

// The size of an open file is asked of the file itself, as it is now: a
// file that grows or shrinks after it was opened says so.
TEST(PosixFileSystemTest, AnOpenFileTellsItsSizeAsItIsNow) {
  PosixFileSystem files;
  TempDir dir;
  const std::string path = dir.Write("a.htm", std::string(5000, 'x'));
  std::unique_ptr<ReadableFile> file = files.OpenForReading(path);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Size(), 5000u);
  // The temporary stream is destroyed at the end of this statement, which flushes and closes it,
  // so the four bytes are in the file before its size is asked: 5000 + 4 = 5004.
  std::ofstream(path, std::ios::binary | std::ios::app) << "more";
  EXPECT_EQ(file->Size(), 5004u);
  ASSERT_EQ(::truncate(path.c_str(), 10), 0);
  EXPECT_EQ(file->Size(), 10u);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_EQ(file->Size(), 10u);  // open, the file is still there
}

// The kernel makes these files up as they are read, and reading may take
// what they hold away (/proc/kmsg drains the kernel log): the open test
// passes them, but no document is read from them.
TEST(PosixFileSystemTest, FilesOfKernelPseudoFileSystemsAreNotRead) {
  PosixFileSystem files;
  TempDir dir;
  for (const char* path :
       {"/proc/self/status", "/proc/self/../version", "/sys/kernel/uevent_seqnum"}) {
    if (files.KindOf(path) != FileKind::kRegular)
      continue;  // not mounted here
    EXPECT_TRUE(files.IsOnPseudoFileSystem(path)) << path;
    EXPECT_TRUE(files.CanOpenForReading(path)) << path;
    EXPECT_EQ(files.OpenForReading(path), nullptr) << path;
    EXPECT_EQ(files.OpenKnownRegularFile(path), nullptr) << path;
    std::string bytes;
    EXPECT_FALSE(files.ReadWholeFile(path, bytes)) << path;
  }
  // A link from an ordinary directory must not hide where the file lives: the answer is that of
  // the link's target.
  const std::string link = dir.Path("status.htm");
  std::filesystem::create_symlink("/proc/self/status", link);
  EXPECT_TRUE(files.IsOnPseudoFileSystem(link));
  EXPECT_EQ(files.OpenForReading(link), nullptr);
  const std::string file = dir.Write("a.htm", "x");
  EXPECT_FALSE(files.IsOnPseudoFileSystem(file));
  // A path that leads nowhere counts as not being on such a file system.
  EXPECT_FALSE(files.IsOnPseudoFileSystem(dir.Path("missing.htm")));
  EXPECT_NE(files.OpenForReading(file), nullptr);
}

// True once process `pid` sleeps in the kernel's open of a FIFO (or when
// that cannot be told, after a while).
void WaitUntilBlockedInOpen(pid_t pid) {
  // The file names the kernel function that the process sleeps in. If it cannot be read, the loop
  // ends at once; if it names neither function, the loop makes all 500 rounds, about five seconds.
  // Both ways then end in the fixed wait of 200 ms.
  const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
  for (int i = 0; i < 500; ++i) {
    std::ifstream in(wchan);
    std::string where;
    if (!(in >> where))
      break;
    if (where == "wait_for_partner" || where == "fifo_open")
      return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
}

// A FIFO is asked before it is opened: a writer waiting on it is not
// released, and what it writes is there for the reader it waits for.
TEST(PosixFileSystemTest, FifoWithAWaitingWriterIsLeftAlone) {
  PosixFileSystem files;
  TempDir dir;
  const std::string fifo = dir.Path("fifo.htm");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  // The child makes only system calls and leaves by _exit, so it neither runs the remaining tests
  // nor flushes output buffers copied from the parent. Its exit status tells whether all 10 bytes
  // were written.
  if (writer == 0) {
    int fd = ::open(fifo.c_str(), O_WRONLY);  // waits for a reader
    bool written = fd >= 0 && ::write(fd, "<A HREF=x>", 10) == 10;
    ::_exit(written ? 0 : 1);
  }
  WaitUntilBlockedInOpen(writer);

  EXPECT_FALSE(files.CanOpenForReading(fifo));
  EXPECT_EQ(files.OpenForReading(fifo), nullptr);
  std::string bytes;
  EXPECT_FALSE(files.ReadWholeFile(fifo, bytes));
  EXPECT_EQ(files.KindOf(fifo), FileKind::kOther);
  // Gives a writer released by mistake the time to write and exit, so that the check below can see
  // it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int status = 0;
  // With WNOHANG the result is 0 while the child still runs. Anything else means that it has ended
  // or that the wait failed.
  if (::waitpid(writer, &status, WNOHANG) != 0) {
    // Released: its bytes went into a pipe that nobody read.
    FAIL() << "the writer was released";
  }

  // The reader it waits for gets every byte.
  int fd = ::open(fifo.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  char buffer[32];
  std::string got;
  // Ends with a read of 0 bytes, once the writer has closed its end.
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    got.append(buffer, std::size_t(n));
  ::close(fd);
  EXPECT_EQ(got, "<A HREF=x>");
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace zarvinek

// zarvinek-check: checks the links in local HTML files from the command line.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>

#include <cerrno>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "platform/posix_file_system.h"

namespace {

// A standard stream that the caller closed (`>&-`) would otherwise be the
// first descriptor that the program opens: the result file of -o would get
// the lines of standard output, or a report the messages. As coreutils do,
// each closed one is opened on /dev/null, in the direction opposite to its
// use, so that writing to a closed standard output still fails and is
// reported, and reading a closed standard input finds nothing.
void OpenClosedStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
      continue;
    // The lowest free descriptor, which is `fd`: those below it are open.
    int opened = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (opened != fd) {
      if (opened >= 0)
        ::close(opened);
      ::_exit(zarvinek::kExitTrouble);  // nothing can be said: there is nowhere to say it
    }
  }
}

zarvinek::TerminalInfo QueryTerminal() {
  zarvinek::TerminalInfo terminal;
  terminal.errIsTerminal = ::isatty(STDERR_FILENO) == 1;
  terminal.outIsTerminal = ::isatty(STDOUT_FILENO) == 1;
  winsize size{};
  if (terminal.errIsTerminal && ::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0)
    terminal.columns = size.ws_col;
  if (auto out = zarvinek::PosixFileSystem::IdentityOfOpenRegularFile(STDOUT_FILENO))
    terminal.outFile = {out->device, out->inode};
  return terminal;
}

// Into a file or a pipe, standard output leaves in large writes: a run
// lists hundreds of thousands of result lines, and the stream's own few
// kilobytes would cost a write for every hundred of them. A terminal keeps
// its usual buffer, so that the lines show as they come.
class LargeOutputBuffer final {
 public:
  LargeOutputBuffer() {
    if (::isatty(STDOUT_FILENO) == 1)
      return;
    int fd = ::dup(STDOUT_FILENO);  // owned by the buffer, which closes it
    if (fd < 0)
      return;
    buffer_.emplace(fd, std::ios::out, kSize);
    previous_ = std::cout.rdbuf(&*buffer_);
  }
  ~LargeOutputBuffer() {
    if (previous_ == nullptr)
      return;
    std::cout.flush();
    std::cout.rdbuf(previous_);
  }
  LargeOutputBuffer(const LargeOutputBuffer&) = delete;
  LargeOutputBuffer& operator=(const LargeOutputBuffer&) = delete;

 private:
  static constexpr std::size_t kSize = 1 << 20;
  std::optional<__gnu_cxx::stdio_filebuf<char>> buffer_;
  std::streambuf* previous_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardStreams();
  // A file that grows past the limit of `ulimit -f` is a write error, told
  // and ended like a full disk, instead of the end of the program.
  ::signal(SIGXFSZ, SIG_IGN);
  std::ios::sync_with_stdio(false);
  try {
    // Inside: even its buffer is memory that may not be there.
    LargeOutputBuffer output;
    std::vector<std::string> args(argv + 1, argv + argc);
    return zarvinek::RunCheckCommand(args, std::cout, std::cerr, QueryTerminal());
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "zarvinek-check: out of memory\n";
    return zarvinek::kExitTrouble;
  }
}

// zarvinek-check: checks the links in local HTML files from the command line.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "cli/language.h"
#include "cli/run_output.h"
#include "cli/signal_catcher.h"
#include "cli/terminal_text.h"
#include "platform/codepage.h"
#include "platform/file_system.h"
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
  const char* noColor = std::getenv("NO_COLOR");
  terminal.noColor = noColor != nullptr && *noColor != '\0';
  if (const char* term = std::getenv("TERM"))
    terminal.term = term;
  return terminal;
}

// Into a file or a pipe, standard output leaves in large writes: a run
// lists hundreds of thousands of result lines, and the stream's own few
// kilobytes would cost a write for every hundred of them. A terminal keeps
// its usual buffer, so that the lines show as they come.
//
// The buffer is a stream buffer of its own rather than a file buffer of the
// library: a line that fits is copied in at once, where the file buffer
// goes through its general path for every line. It writes with write(2)
// until everything is out (a pipe may take part of it, a signal may
// interrupt it); a write that fails makes the stream fail, which the run
// reports at its end, and a closed pipe ends the program with SIGPIPE as
// before.
class LargeOutputBuffer final : public std::streambuf {
 public:
  LargeOutputBuffer() {
    if (::isatty(STDOUT_FILENO) == 1)
      return;
    fd_ = ::dup(STDOUT_FILENO);  // owned by the buffer, which closes it
    if (fd_ < 0)
      return;
    // Not zeroed: only bytes written into it go out, and a megabyte of
    // zeros would cost every start a quarter of a millisecond of faults.
    buffer_ = std::make_unique_for_overwrite<char[]>(kSize);
    setp(buffer_.get(), buffer_.get() + kSize);
    previous_ = std::cout.rdbuf(this);
  }
  ~LargeOutputBuffer() override {
    if (previous_ != nullptr) {
      std::cout.flush();
      std::cout.rdbuf(previous_);
    }
    if (fd_ >= 0)
      ::close(fd_);
  }
  LargeOutputBuffer(const LargeOutputBuffer&) = delete;
  LargeOutputBuffer& operator=(const LargeOutputBuffer&) = delete;

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    std::streamsize copied = 0;
    while (copied < count) {
      if (pptr() == epptr() && !Drain())
        break;
      const std::streamsize part = std::min<std::streamsize>(epptr() - pptr(), count - copied);
      std::memcpy(pptr(), bytes + copied, static_cast<std::size_t>(part));
      pbump(static_cast<int>(part));  // at most the size of the buffer
      copied += part;
    }
    return copied;
  }
  int_type overflow(int_type byte) override {
    if (!Drain())
      return traits_type::eof();
    if (traits_type::eq_int_type(byte, traits_type::eof()))
      return traits_type::not_eof(byte);
    *pptr() = traits_type::to_char_type(byte);
    pbump(1);
    return byte;
  }
  int sync() override { return Drain() ? 0 : -1; }

 private:
  // Writes out what the buffer holds. On an error the bytes written so far
  // leave the buffer and the rest stays, so that nothing goes out twice.
  bool Drain() {
    const char* from = pbase();
    const char* const to = pptr();
    while (from < to) {
      const ssize_t written = ::write(fd_, from, static_cast<std::size_t>(to - from));
      if (written < 0 && errno == EINTR)
        continue;
      if (written <= 0) {
        const std::size_t left = static_cast<std::size_t>(to - from);
        std::memmove(buffer_.get(), from, left);
        setp(buffer_.get(), buffer_.get() + kSize);
        pbump(static_cast<int>(left));
        return false;
      }
      from += written;
    }
    setp(buffer_.get(), buffer_.get() + kSize);
    return true;
  }

  static constexpr std::size_t kSize = 1 << 20;
  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  std::streambuf* previous_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardStreams();
  // A file that grows past the limit of `ulimit -f` is a write error, told
  // and ended like a full disk, instead of the end of the program.
  ::signal(SIGXFSZ, SIG_IGN);
  std::ios::sync_with_stdio(false);
  zarvinek::UseUsersLanguage();
  try {
    // Inside: even its buffer is memory that may not be there.
    LargeOutputBuffer output;
    std::vector<std::string> args(argv + 1, argv + argc);
    int status = zarvinek::RunCheckCommand(args, std::cout, std::cerr, QueryTerminal());
    if (int signal = zarvinek::InterruptingSignal()) {
      std::cout.flush();
      zarvinek::EndBySignal(signal);
    }
    return status;
  } catch (const std::bad_alloc&) {
    std::cout.flush();
    std::cerr << "zarvinek-check: " << zarvinek::Translated("out of memory") << '\n';
    return zarvinek::kExitTrouble;
  } catch (const zarvinek::TooManyOpenFiles& lack) {
    // Met before or after the run (reading the configuration, listing the
    // orphans): the run's own stop says more.
    std::cout.flush();
    std::cerr << "zarvinek-check: "
              << zarvinek::Escaped(zarvinek::DisplayToUtf8(zarvinek::TooManyOpenFilesText(lack)))
              << '\n';
    return zarvinek::kExitTrouble;
  }
}

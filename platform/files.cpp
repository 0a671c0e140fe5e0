#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace zarvinek {
namespace {

// The signals that end a program by default and that a user or a pipeline
// sends to a run: a temporary file is removed before the program ends.
constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGXCPU, SIGXFSZ};

// The temporary files being written, for the signal handler; a slot holds
// the path's own characters, which stay put while it is registered.
// Writers beyond the slots work all the same, without that cleanup.
constexpr std::size_t kSlots = 16;
std::atomic<const char*> temporaryFiles[kSlots];

extern "C" void RemoveTemporaryFilesAndEnd(int signal) {
  for (std::atomic<const char*>& slot : temporaryFiles) {
    if (const char* path = slot.load())
      ::unlink(path);
  }
  // The default action, once this handler has returned: the signal stays
  // blocked until then.
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  ::sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

void SetHandlersOnce() {
  static const bool set = [] {
    for (int signal : kEndingSignals) {
      struct sigaction current {};
      // A signal that the program or its caller has taken care of (ignored,
      // as nohup ignores SIGHUP, or handled) is left so.
      if (::sigaction(signal, nullptr, &current) != 0 || (current.sa_flags & SA_SIGINFO) != 0 ||
          current.sa_handler != SIG_DFL) {
        continue;
      }
      struct sigaction action {};
      action.sa_handler = RemoveTemporaryFilesAndEnd;
      ::sigemptyset(&action.sa_mask);
      for (int other : kEndingSignals)
        ::sigaddset(&action.sa_mask, other);
      ::sigaction(signal, &action, nullptr);
    }
    return true;
  }();
  (void)set;
}

void Register(const char* path) {
  for (std::atomic<const char*>& slot : temporaryFiles) {
    const char* empty = nullptr;
    if (slot.compare_exchange_strong(empty, path))
      return;
  }
}

void Unregister(const char* path) {
  for (std::atomic<const char*>& slot : temporaryFiles) {
    const char* expected = path;
    if (slot.compare_exchange_strong(expected, nullptr))
      return;
  }
}

// Holds the ending signals back for its lifetime: a temporary file is made
// and registered in one step, as far as they are concerned.
class BlockedEndingSignals final {
 public:
  BlockedEndingSignals() {
    sigset_t blocked;
    ::sigemptyset(&blocked);
    for (int signal : kEndingSignals)
      ::sigaddset(&blocked, signal);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous_);
  }
  ~BlockedEndingSignals() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  BlockedEndingSignals(const BlockedEndingSignals&) = delete;
  BlockedEndingSignals& operator=(const BlockedEndingSignals&) = delete;

 private:
  sigset_t previous_;
};

mode_t NewFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

TextWriter::~TextWriter() {
  Discard();
}

bool TextWriter::Create(std::string_view path) {
  Discard();
  path_ = std::string(path);
  failed_ = false;
  error_.clear();
  pending_.clear();
  target_.clear();
  if (path_.empty()) {
    Fail("cannot be created", ENOENT);
    return false;
  }
  struct stat file {};
  if (::stat(path_.c_str(), &file) == 0) {
    if (S_ISDIR(file.st_mode)) {
      Fail("cannot be created", EISDIR);
      return false;
    }
    if (S_ISREG(file.st_mode)) {
      char* real = ::realpath(path_.c_str(), nullptr);
      if (real == nullptr) {
        Fail("cannot be created", errno);
        return false;
      }
      target_ = real;
      ::free(real);
      return CreateTemporary(target_) && KeepModeOf(file);
    }
  } else if (errno != ENOENT) {
    Fail("cannot be created", errno);
    return false;
  } else if (struct stat link{}; ::lstat(path_.c_str(), &link) != 0) {
    target_ = path_;  // a new file
    return CreateTemporary(target_) && SetMode(NewFileMode());
  }
  // A device, a FIFO, a terminal, or a symbolic link that leads nowhere
  // (whose file is created): nothing to replace, written as it stands.
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd_ < 0) {
    Fail("cannot be created", errno);
    return false;
  }
  return true;
}

bool TextWriter::CreateTemporary(const std::string& target) {
  std::size_t slash = target.rfind('/');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Hidden, and short enough for any name: ".NAME.XXXXXX".
  std::string pattern =
      target.substr(0, nameStart) + "." + target.substr(nameStart, 200) + ".XXXXXX";
  BlockedEndingSignals blocked;
  SetHandlersOnce();
  fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) {
    Fail("cannot be created", errno);
    return false;
  }
  temporaryPath_ = std::move(pattern);
  Register(temporaryPath_.c_str());
  return true;
}

bool TextWriter::KeepModeOf(const struct stat& file) {
  // The owner only where the user may give it (root, or the file's own
  // group); the permissions in any case.
  if (file.st_uid != ::geteuid() || file.st_gid != ::getegid())
    (void)::fchown(fd_, file.st_uid, file.st_gid);
  return SetMode(file.st_mode & 07777);
}

bool TextWriter::SetMode(unsigned mode) {
  if (::fchmod(fd_, static_cast<mode_t>(mode)) == 0)
    return true;
  Fail("cannot be created", errno);
  Discard();
  return false;
}

void TextWriter::Write(std::string_view text) {
  if (fd_ < 0 || failed_)
    return;
  if (!crLf_)
    pending_.append(text);
  std::size_t start = crLf_ ? 0 : text.size();
  while (start < text.size()) {
    std::size_t feed = text.find('\n', start);
    if (feed == std::string_view::npos) {
      pending_.append(text.substr(start));
      break;
    }
    pending_.append(text.substr(start, feed - start));
    pending_.append("\r\n");
    start = feed + 1;
  }
  if (pending_.size() >= 256 * 1024)
    Flush();
}

void TextWriter::Flush() {
  std::size_t done = 0;
  while (done < pending_.size() && !failed_) {
    ssize_t put = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else {
      // A write that takes no bytes sets no errno, so it is reported as a full disk instead of
      // being retried forever.
      Fail("cannot be written", put < 0 ? errno : ENOSPC);
    }
  }
  pending_.clear();
}

bool TextWriter::Close() {
  if (fd_ < 0)
    return false;
  Flush();
  // On the disk before it takes the name, so that a crash leaves the old
  // file or the new one, never an empty one.
  if (!temporaryPath_.empty() && !failed_ && ::fsync(fd_) != 0)
    Fail("cannot be written", errno);
  if (::close(fd_) != 0 && !failed_)
    Fail("cannot be closed", errno);
  fd_ = -1;
  if (temporaryPath_.empty())
    return !failed_;
  if (!failed_ && ::rename(temporaryPath_.c_str(), target_.c_str()) != 0)
    Fail("cannot be replaced", errno);
  if (failed_)
    ::unlink(temporaryPath_.c_str());
  Unregister(temporaryPath_.c_str());
  temporaryPath_.clear();
  return !failed_;
}

void TextWriter::Discard() {
  if (fd_ >= 0)
    ::close(fd_);
  fd_ = -1;
  if (!temporaryPath_.empty()) {
    ::unlink(temporaryPath_.c_str());
    Unregister(temporaryPath_.c_str());
    temporaryPath_.clear();
  }
}

void TextWriter::Fail(const char* what, int errorNumber) {
  if (failed_)
    return;
  failed_ = true;
  failure_ = what;
  failureNumber_ = errorNumber;
  error_ = "'" + path_ + "' " + what + ": " + std::strerror(errorNumber);
}

}  // namespace zarvinek

#include "tests/child_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace zarvinek::testing {
namespace {

using Clock = std::chrono::steady_clock;

// How long the streams may stay open once the child's process group was
// killed: only a process that left the group can still hold them.
constexpr std::chrono::seconds kDrainAfterKill(5);

// A file descriptor closed when the object goes.
class Descriptor final {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0)
      ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

struct Pipe {
  Descriptor read;
  Descriptor write;
};

bool MakePipe(Pipe& pipe) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0)
    return false;
  pipe.read = Descriptor(ends[0]);
  pipe.write = Descriptor(ends[1]);
  return true;
}

// A pseudo-terminal as a pipe: the child writes to its terminal side,
// the caller reads its other side, which fails with EIO once the child
// and every process it started have closed theirs.
bool MakeTerminal(Pipe& pipe) {
  Descriptor master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!master.valid() || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0)
    return false;
  const char* name = ::ptsname(master.get());
  if (name == nullptr)
    return false;
  Descriptor terminal(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  // Raw, so that the bytes arrive as the child wrote them (no CR before
  // each line feed).
  termios mode{};
  if (!terminal.valid() || ::tcgetattr(terminal.get(), &mode) != 0)
    return false;
  ::cfmakeraw(&mode);
  if (::tcsetattr(terminal.get(), TCSANOW, &mode) != 0)
    return false;
  pipe.read = std::move(master);
  pipe.write = std::move(terminal);
  return true;
}

bool MakeOutput(ChildOutput output, Pipe& pipe) {
  switch (output) {
    case ChildOutput::kCapture:
      return MakePipe(pipe);
    case ChildOutput::kTerminal:
      return MakeTerminal(pipe);
    default:
      return true;
  }
}

bool IsCaptured(ChildOutput output) {
  return output == ChildOutput::kCapture || output == ChildOutput::kTerminal;
}

std::string Name(const std::string& entry) {
  return entry.substr(0, entry.find('='));
}

bool IsLocaleVariable(const std::string& name) {
  return name == "LANG" || name == "LANGUAGE" || name.starts_with("LC_");
}

// The caller's environment less the unset names, with the set entries in
// place of those of the same name. A developer's own locale (a Czech
// desktop) would change the messages that the child writes: unless the
// options name a locale variable themselves, the caller's are left out and
// the child runs in "C".
std::vector<std::string> ChildEnvironment(const ChildOptions& options) {
  std::vector<std::string> names = options.unsetEnvironment;
  for (const std::string& entry : options.setEnvironment)
    names.push_back(Name(entry));
  bool pinLocale = std::none_of(names.begin(), names.end(), IsLocaleVariable);
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    std::string entry = *variable;
    std::string name = Name(entry);
    if (pinLocale && IsLocaleVariable(name))
      continue;
    if (std::find(names.begin(), names.end(), name) == names.end())
      environment.push_back(std::move(entry));
  }
  if (pinLocale)
    environment.push_back("LC_ALL=C");
  environment.insert(environment.end(), options.setEnvironment.begin(),
                     options.setEnvironment.end());
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Ends the child that could not start the program, its errno written to
// `report` for the caller.
[[noreturn]] void FailInChild(int report) {
  int error = errno;
  [[maybe_unused]] ssize_t written = ::write(report, &error, sizeof error);
  ::_exit(127);
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void StartInChild(const ChildOptions& options, pid_t parent, char** argv, char** envp,
                               int in, int out, int err, int report) {
  // The child goes with the caller: a test that ctest kills at its timeout
  // must not leave a hanging program behind, out of its caller's reach.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
    FailInChild(report);
  // A group of its own, so that a timeout ends whatever it started, too.
  ::setpgid(0, 0);
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &standard, nullptr);
  // Nothing of the caller's but the three streams reaches the program.
  ::close_range(3, ~0u, CLOSE_RANGE_CLOEXEC);
  if (::dup2(in, 0) < 0 || (out >= 0 && ::dup2(out, 1) < 0) || (err >= 0 && ::dup2(err, 2) < 0))
    FailInChild(report);
  if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
    FailInChild(report);
  if (options.addressSpaceLimit != 0) {
    rlimit limit{options.addressSpaceLimit, options.addressSpaceLimit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0)
      FailInChild(report);
  }
  if (options.openFileLimit != 0) {
    rlimit limit{options.openFileLimit, options.openFileLimit};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
      FailInChild(report);
  }
  ::execve(argv[0], argv, envp);
  FailInChild(report);
}

// The descriptor that the child gets for `output`: the write end of
// `pipe` when captured, /dev/null when dropped, -1 to inherit.
int ChildEnd(ChildOutput output, const Pipe& pipe, const Descriptor& devNull) {
  switch (output) {
    case ChildOutput::kCapture:
    case ChildOutput::kTerminal:
      return pipe.write.get();
    case ChildOutput::kDrop:
      return devNull.get();
    case ChildOutput::kInherit:
      break;
  }
  return -1;
}

// Reads what the child writes to the captured streams until they close
// and the child has ended, or until the deadline, when the child's group
// is killed. Returns false when the deadline passed.
bool Follow(pid_t pid, const Descriptor& ended, Pipe* pipes[2], std::string* into[2],
            Clock::time_point deadline) {
  bool childEnded = false;
  bool killed = false;
  for (;;) {
    pollfd watched[3];
    nfds_t count = 0;
    for (int i = 0; i < 2; ++i) {
      if (pipes[i] != nullptr && pipes[i]->read.valid())
        watched[count++] = {pipes[i]->read.get(), POLLIN, 0};
    }
    const nfds_t streams = count;
    if (!childEnded && ended.valid())
      watched[count++] = {ended.get(), POLLIN, 0};
    if (streams == 0 && childEnded)
      return !killed;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      if (killed) {
        // The streams are held by a process outside the group: stop
        // reading them.
        for (Pipe* pipe : {pipes[0], pipes[1]}) {
          if (pipe != nullptr)
            pipe->read.Reset();
        }
        return false;
      }
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      killed = true;
      deadline = Clock::now() + kDrainAfterKill;
      continue;
    }
    // Without a process descriptor the end of the child is looked for
    // every few milliseconds.
    int wait = int(std::min<std::int64_t>(left.count(), ended.valid() ? 1 << 30 : 10));
    int ready = ::poll(watched, count, wait);
    if (ready < 0 && errno != EINTR) {
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      return false;
    }
    if (!ended.valid() && !childEnded) {
      siginfo_t info{};
      if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
        childEnded = true;
    }
    for (nfds_t k = 0; ready > 0 && k < count; ++k) {
      if (watched[k].revents == 0)
        continue;
      if (k >= streams) {
        childEnded = true;
        continue;
      }
      int which = pipes[0] != nullptr && watched[k].fd == pipes[0]->read.get() ? 0 : 1;
      char buffer[65536];
      ssize_t got = ::read(watched[k].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[which]->append(buffer, std::size_t(got));
      } else if (got == 0 || errno != EINTR) {
        pipes[which]->read.Reset();
      }
    }
  }
}

}  // namespace

std::string ChildResult::Describe() const {
  if (!started)
    return "not started: " + err;
  if (timedOut) {
    return "killed, still running after " +
           std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()) +
           " ms";
  }
  if (exited)
    return "exit status " + std::to_string(status);
  return "signal " + std::to_string(status) + " (" + ::strsignal(status) + ")";
}

ChildResult RunChild(const ChildOptions& options) {
  if (options.arguments.empty() || options.arguments.front().empty())
    throw std::invalid_argument("RunChild: no program to run");
  ChildResult result;
  std::vector<std::string> arguments = options.arguments;
  std::vector<std::string> environment = ChildEnvironment(options);
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);

  auto notStarted = [&result](const std::string& what) {
    result.err = what + ": " + std::strerror(errno);
    return result;
  };
  Descriptor devNull(::open("/dev/null", O_RDWR | O_CLOEXEC));
  Pipe out, err, report;
  if (!devNull.valid())
    return notStarted("/dev/null");
  if (!MakeOutput(options.out, out) || !MakeOutput(options.err, err) || !MakePipe(report))
    return notStarted("pipe");

  // What the caller has written so far comes before what the child writes
  // to a stream they share.
  if (options.out == ChildOutput::kInherit || options.err == ChildOutput::kInherit)
    std::fflush(nullptr);
  const Clock::time_point began = Clock::now();
  const pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0)
    return notStarted("fork");
  if (pid == 0) {
    StartInChild(options, parent, argv.data(), envp.data(), devNull.get(),
                 ChildEnd(options.out, out, devNull), ChildEnd(options.err, err, devNull),
                 report.write.get());
  }
  // Set from both sides, so that the group exists whichever runs first.
  ::setpgid(pid, pid);
  out.write.Reset();
  err.write.Reset();
  report.write.Reset();

  // The report pipe closes at the exec; an errno in it is the reason the
  // program did not start.
  int error = 0;
  ssize_t got;
  do {
    got = ::read(report.read.get(), &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  int status = 0;
  rusage usage{};
  if (got == ssize_t(sizeof error)) {
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    errno = error;
    return notStarted("cannot run " + options.arguments.front());
  }
  result.started = true;

  // Through syscall(): the C++ declaration of pidfd_open in glibc 2.36
  // lacks its C linkage.
  Descriptor ended(int(::syscall(SYS_pidfd_open, pid, 0)));
  Pipe* pipes[2] = {IsCaptured(options.out) ? &out : nullptr,
                    IsCaptured(options.err) ? &err : nullptr};
  std::string* into[2] = {&result.out, &result.err};
  result.timedOut = !Follow(pid, ended, pipes, into, began + options.timeout);
  if (result.timedOut) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
  }
  while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.elapsed = Clock::now() - began;
  result.exited = WIFEXITED(status);
  result.status = result.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  result.peakResidentKb = usage.ru_maxrss;
  return result;
}

}  // namespace zarvinek::testing

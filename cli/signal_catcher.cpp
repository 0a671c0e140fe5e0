/*
 * Turns the first SIGINT or SIGTERM into a recorded number and a byte in a pipe, and lets a second
 * one end the process. The handler reaches the current SignalCatcher only through the file's
 * volatile variables. The interrupting signal is kept apart from these, so it outlasts the
 * catcher.
 */
#include "cli/signal_catcher.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zarvinek {
namespace {

constexpr int kCaughtSignals[] = {SIGINT, SIGTERM};

volatile sig_atomic_t caughtSignal = 0;
volatile sig_atomic_t pipeWriteFd = -1;
struct sigaction previous[2];

int interruptingSignal = 0;

void OnSignal(int signal) {
  if (caughtSignal != 0) {
    EndBySignal(signal);  // the second one: the user does not want to wait
  }
  caughtSignal = signal;
  int savedErrno = errno;
  char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(pipeWriteFd, &byte, 1);
  errno = savedErrno;
}

}  // namespace

SignalCatcher::SignalCatcher() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    return;
  readFd_ = fds[0];
  writeFd_ = fds[1];
  caughtSignal = 0;
  // Set before the handler is installed, which may run at once and writes to this descriptor.
  pipeWriteFd = writeFd_;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < 2; ++i)
    ::sigaction(kCaughtSignals[i], &action, &previous[i]);
}

SignalCatcher::~SignalCatcher() {
  if (readFd_ < 0)
    return;
  // Restored before the pipe is closed, so that no handler writes to a closed descriptor.
  for (int i = 0; i < 2; ++i)
    ::sigaction(kCaughtSignals[i], &previous[i], nullptr);
  pipeWriteFd = -1;
  ::close(readFd_);
  ::close(writeFd_);
}

int SignalCatcher::caught() const {
  return caughtSignal;
}

int InterruptingSignal() {
  return interruptingSignal;
}

void SetInterruptingSignal(int signal) {
  interruptingSignal = signal;
}

void EndBySignal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  // Needed when called from OnSignal: a signal is blocked while its own handler runs.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);  // cannot happen: the signal ends the process
}

}  // namespace zarvinek

// SIGINT and SIGTERM caught for a while, so that a run that is told to
// stop can first keep what it has learnt (the answers of servers, gathered
// for minutes), and then end as the signal would have ended it.
#pragma once

namespace zarvinek {

/// While the object lives, the first SIGINT or SIGTERM does not end the
/// process: it is recorded, and `fd()` becomes readable, for a loop that
/// polls. A second one ends the process as usual, for a user who does not
/// want to wait. The dispositions of before come back when the object
/// goes. One at a time in a process; made and destroyed on one thread.
class SignalCatcher final {
 public:
  SignalCatcher();
  ~SignalCatcher();
  SignalCatcher(const SignalCatcher&) = delete;
  SignalCatcher& operator=(const SignalCatcher&) = delete;

  /// Readable once a signal came; -1 when no pipe could be made (then
  /// nothing is caught and the signals end the process as before).
  int fd() const { return readFd_; }
  /// The signal that came, or 0.
  int caught() const;

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
};

/// The signal that interrupted the run, for main to end by once the
/// command has returned and everything is flushed; 0 when none did.
int InterruptingSignal();
void SetInterruptingSignal(int signal);

/// Ends the process as `signal` ends it by default (so that a shell or a
/// make sees an interrupted program): the default disposition restored,
/// the signal unblocked and raised.
[[noreturn]] void EndBySignal(int signal);

}  // namespace zarvinek

// Signals that stop a run: SIGINT (Ctrl-C), SIGTERM and SIGHUP (asked to end), and SIGPIPE (the
// reader of the output has gone). The first of them asks the run to stop: the transaction under
// way runs to its end, no new one begins (the endpoint raises Abandoned), every session opened
// is closed, and the program says what it knows and exits with 128 + the signal's number. A
// second SIGINT, SIGTERM or SIGHUP ends the program at once; SIGPIPE never does. Windows has
// console events instead (interrupt_windows.cpp), with the same meaning and exit statuses.
#pragma once

namespace orvu {

inline constexpr int kExitInterrupted = 130;  // the shell's status for SIGINT

// Installs the handlers for the rest of the process.
void HandleStopSignals();
bool StopRequested();
// 128 + the number of the first stopping signal; 0 while none came.
int StopStatus();

// While one lives, requests of its thread go out although the run is stopping: it spans the
// closing of sessions, the last thing a stopped run sends.
class ClosingSessions {
 public:
  ClosingSessions();
  ~ClosingSessions();
  ClosingSessions(const ClosingSessions&) = delete;
  ClosingSessions& operator=(const ClosingSessions&) = delete;
};

// StopRequested(), unless sessions are being closed: whether the endpoint refuses to begin a
// transaction.
bool RequestsStopped();

}  // namespace orvu

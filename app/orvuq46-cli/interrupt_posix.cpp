// The stopping signals on POSIX: signal handlers.
#include "app/orvuq46-cli/interrupt.h"

#include <signal.h>

namespace orvu {
namespace {

volatile sig_atomic_t firstSignal = 0;
volatile sig_atomic_t askedToEnd = 0;  // a SIGINT, SIGTERM or SIGHUP has come

void OnStopSignal(int signal) {
  if (signal != SIGPIPE) {
    if (askedToEnd) {
      // The second request to end: the default action, once this handler returns.
      ::signal(signal, SIG_DFL);
      raise(signal);
      return;
    }
    askedToEnd = 1;
  }
  if (!firstSignal) firstSignal = signal;
}

}  // namespace

void HandleStopSignals() {
  constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  // One handler at a time: a second signal waits for the first one's handler to have counted it.
  sigemptyset(&action.sa_mask);
  for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
  // Restarted, so that a file being written is not cut short; a socket's wait returns early
  // (EINTR), which the endpoint treats as a wait to go on with.
  action.sa_flags = SA_RESTART;
  for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

bool StopRequested() { return firstSignal != 0; }

int StopStatus() { return firstSignal ? 128 + firstSignal : 0; }

}  // namespace orvu

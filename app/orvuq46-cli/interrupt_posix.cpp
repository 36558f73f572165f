// The stopping signals on POSIX: signal handlers.
#include "app/orvuq46-cli/interrupt.h"

#include <signal.h>

#include <atomic>

namespace orvu {
namespace {

// Atomics, not volatile sig_atomic_t: the handler runs on whichever thread the signal hits,
// and every thread reading --all's controllers asks. Lock-free, so safe in a handler.
std::atomic<int> firstSignal{0};
std::atomic<bool> askedToEnd{false};  // a SIGINT, SIGTERM or SIGHUP has come
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

void OnStopSignal(int signal) {
  if (signal != SIGPIPE) {
    // Exchanged, not read then set: two threads may each be handling one.
    if (askedToEnd.exchange(true)) {
      // The second request to end: the default action, once this handler returns.
      ::signal(signal, SIG_DFL);
      raise(signal);
      return;
    }
  }
  int none = 0;
  firstSignal.compare_exchange_strong(none, signal);
}

}  // namespace

void HandleStopSignals() {
  constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  // One handler at a time on a thread: a second signal waits for the first one's handler there.
  sigemptyset(&action.sa_mask);
  for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
  // Restarted, so that a file being written is not cut short; a socket's wait returns early
  // (EINTR), which the endpoint treats as a wait to go on with.
  action.sa_flags = SA_RESTART;
  for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

bool StopRequested() { return firstSignal != 0; }

int StopStatus() {
  const int signal = firstSignal;
  return signal ? 128 + signal : 0;
}

}  // namespace orvu

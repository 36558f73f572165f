#include <signal.h>

#include "sim/stop_request.h"

namespace orvu {
namespace {

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

// The serving thread inherits this mask, so the signals reach sigwait() below only.
void HoldStopRequests() {
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void WaitForStopRequest() {
  const sigset_t signals = StopSignals();
  int signal = 0;
  sigwait(&signals, &signal);
}

const char* StopRequestText() { return "SIGINT or SIGTERM stops"; }

}  // namespace orvu

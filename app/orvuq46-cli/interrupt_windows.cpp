// The stop requests on Windows: the console's control events, which Windows delivers on a
// thread of their own. Ctrl-C counts as SIGINT (status 130), Ctrl-Break as SIGTERM (143), and
// closing the console window, logging off or shutting down as SIGHUP (129). As on POSIX, the
// first asks the run to stop and a second Ctrl-C or Ctrl-Break ends the program at once.
#include <windows.h>

#include <atomic>
#include <csignal>

#include "app/orvuq46-cli/interrupt.h"

namespace orvu {
namespace {

// The numbers POSIX gives these signals, for the same exit status on both systems.
constexpr int kSigHup = 1;
constexpr int kSigInt = 2;
constexpr int kSigTerm = 15;
// Windows ends the process this long after a close, log-off or shut-down event at the latest.
constexpr DWORD kCloseGraceMs = 5000;

std::atomic<int> firstSignal{0};

BOOL WINAPI OnControlEvent(DWORD event) {
  const bool closing = event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT ||
                       event == CTRL_SHUTDOWN_EVENT;
  const int signal = event == CTRL_C_EVENT ? kSigInt : closing ? kSigHup : kSigTerm;
  int none = 0;
  if (!firstSignal.compare_exchange_strong(none, signal)) {
    // The second request to end: Windows' own handler ends the process.
    return FALSE;
  }
  // Returning from a closing event ends the process at once: wait instead, so the run can
  // close its sessions; its exit ends this thread too.
  if (closing) Sleep(kCloseGraceMs);
  return TRUE;
}

}  // namespace

void HandleStopSignals() { SetConsoleCtrlHandler(OnControlEvent, TRUE); }

bool StopRequested() { return firstSignal.load() != 0; }

int StopStatus() {
  const int signal = firstSignal.load();
  return signal ? 128 + signal : 0;
}

}  // namespace orvu

#include <windows.h>

#include "sim/stop_request.h"

namespace orvu {
namespace {

HANDLE StopEvent() {
  static const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return event;
}

// Called by Windows on a thread of its own.
BOOL WINAPI OnControlEvent(DWORD) {
  SetEvent(StopEvent());
  return TRUE;
}

}  // namespace

void HoldStopRequests() {
  StopEvent();
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

void WaitForStopRequest() { WaitForSingleObject(StopEvent(), INFINITE); }

const char* StopRequestText() { return "Ctrl-C or Ctrl-Break stops"; }

}  // namespace orvu

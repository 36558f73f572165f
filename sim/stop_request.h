// How orvusim is asked to stop: SIGINT or SIGTERM on POSIX (stop_request_posix.cpp), Ctrl-C,
// Ctrl-Break or closing its console on Windows (stop_request_windows.cpp).
#pragma once

namespace orvu {

// Keeps the requests from any thread but the one that waits for them: called before the
// serving thread starts, which inherits this.
void HoldStopRequests();
// Returns once the user asked to stop.
void WaitForStopRequest();
// How to stop the program, for its start-up line: "SIGINT or SIGTERM stops".
const char* StopRequestText();

}  // namespace orvu

// The window's endpoint as its worker opens it: wrapped so that the frame trace, while it runs,
// records what passes. The one place where the window's endpoint meets the trace.
#pragma once
#include <memory>

#include "comm/endpoint.h"
#include "comm/trace_file.h"

namespace orvu {

// inner recording into trace, this end shown as 0.0.0.0 at the port the socket is bound to
// (an endpoint without a socket of its own, such as the demo's simulated LAN: the device port).
std::unique_ptr<Endpoint> Traced(std::unique_ptr<Endpoint> inner, TraceFile& trace);

}  // namespace orvu

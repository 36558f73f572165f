/*
 * Wraps the window's endpoint so the frame trace records its traffic, and picks which port the
 * trace shows for this end.
 */
#include "ui/traced_window_endpoint.h"

#include "comm/posix_udp.h"
#include "comm/traced_endpoint.h"

namespace orvu {

std::unique_ptr<Endpoint> Traced(std::unique_ptr<Endpoint> inner, TraceFile& trace) {
  TracedLocalEnd local;
  if (auto* socket = dynamic_cast<PosixUdpEndpoint*>(inner.get())) {
    local.port = [socket] { return socket->LocalPort(); };
  } else {
    // An endpoint without a socket of its own is shown at its device port, read through this
    // pointer each time the trace asks rather than copied now.
    const Endpoint* other = inner.get();
    local.port = [other] { return other->DevicePort(); };
  }
  return std::make_unique<TracedEndpoint>(std::move(inner), trace, std::move(local));
}

}  // namespace orvu

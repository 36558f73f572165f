// The few datagram-socket calls the endpoint and the simulator's server make, over POSIX
// sockets (udp_socket_posix.cpp) or Winsock (udp_socket_winsock.cpp). A failure leaves an errno
// value in UdpLastError() on both systems: Winsock's error is translated to the errno of the
// same meaning, so that NetworkFailureCause tells the causes apart once for both.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace orvu {

// A file descriptor, or a Winsock SOCKET (which fits: Windows keeps handles below 2^32).
using UdpSocket = std::intptr_t;
inline constexpr UdpSocket kNoUdpSocket = -1;

struct UdpSocketOptions {
  bool broadcast = false;     // may send to broadcast addresses
  // No other program may share the port, not even by asking for reuse (Windows lets it
  // unless told; POSIX refuses by itself).
  bool exclusive = false;
  bool reuseAddress = false;  // shares its port with sockets on other addresses (the simulator)
  bool nonBlocking = false;   // sends and receives never wait
};

// The errno of the last failed call below, on this thread.
int UdpLastError();
// The category of those errors: std::generic_category() on POSIX; on Windows one that also
// words the socket errors, which the C library there calls "Unknown error".
const std::error_category& UdpErrorCategory();

// A datagram socket, not inherited by child processes, bound to ip:port; kNoUdpSocket on
// failure. The port held by another program is always EADDRINUSE.
UdpSocket OpenUdpSocket(const std::string& ip, uint16_t port, UdpSocketOptions options);
void CloseUdpSocket(UdpSocket socket);
uint16_t UdpLocalPort(UdpSocket socket);

// False on failure; an address that is not dotted-decimal IPv4 is EINVAL.
bool UdpSendTo(UdpSocket socket, const std::string& ip, uint16_t port, const uint8_t* data,
               size_t len);
// One datagram without waiting: its length (a longer one is cut to cap, as POSIX does), or -1
// on failure (EWOULDBLOCK: none queued; ECONNREFUSED: an earlier send met a closed port). from
// and fromPort, when given, receive the sender.
long UdpReceiveFrom(UdpSocket socket, uint8_t* buf, size_t cap, std::string* from,
                    uint16_t* fromPort);

// Waits at most timeoutMs (negative: without end) until one of the sockets is readable; sets
// readable[i] for each that is. Returns the number readable, 0 on time-out, -1 on failure
// (EINTR: a signal came).
int UdpWaitReadable(const std::vector<UdpSocket>& sockets, std::vector<bool>& readable,
                    int timeoutMs);

// Dotted-decimal IPv4 as the system's inet_pton takes it; false otherwise. hostOrder gets the
// address with the first octet in bits 24-31.
bool ParseIpv4Text(const std::string& text, uint32_t* hostOrder = nullptr);

// Ends a UdpWaitReadable on another thread: Handle() goes into its list and becomes readable
// once Signal() is called. Throws std::system_error when it cannot be made.
class UdpWake {
 public:
  UdpWake();
  ~UdpWake();
  UdpWake(const UdpWake&) = delete;
  UdpWake& operator=(const UdpWake&) = delete;
  void Signal();
  UdpSocket Handle() const { return read_; }

 private:
  UdpSocket read_ = kNoUdpSocket;
  UdpSocket write_ = kNoUdpSocket;
};

}  // namespace orvu

// The socket calls over Winsock. Each failure's WSAGetLastError() is translated to the errno of
// the same meaning, so the rest of the program reasons about one set of errors.
// Room for every device socket of a large scenario (Winsock's default is 64).
#define FD_SETSIZE 1024
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mswsock.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <system_error>

#include "comm/udp_socket.h"

#ifndef SIO_UDP_CONNRESET
#define SIO_UDP_CONNRESET _WSAIOW(IOC_VENDOR, 12)
#endif

namespace orvu {
namespace {

thread_local int lastError = 0;

int ErrnoOf(int wsaError) {
  switch (wsaError) {
    case WSAEADDRINUSE: return EADDRINUSE;
    case WSAENETUNREACH: return ENETUNREACH;
    case WSAENETDOWN: return ENETDOWN;
    case WSAEHOSTUNREACH: return EHOSTUNREACH;
    case WSAEADDRNOTAVAIL: return EADDRNOTAVAIL;
    case WSAEACCES: return EACCES;
    case WSAEWOULDBLOCK: return EWOULDBLOCK;
    case WSAEINTR: return EINTR;
    // A datagram sent earlier met a closed port (ICMP port unreachable): what POSIX calls
    // ECONNREFUSED.
    case WSAECONNRESET: return ECONNREFUSED;
    case WSAEMSGSIZE: return EMSGSIZE;
    case WSAEINVAL: return EINVAL;
    case WSAEFAULT: return EFAULT;
    case WSAENOBUFS: return ENOBUFS;
    case WSAEMFILE: return EMFILE;
    case WSAENOTSOCK: return ENOTSOCK;
    case WSAEAFNOSUPPORT: return EAFNOSUPPORT;
    default: return EIO;
  }
}

// Records the last Winsock error (translated); always returns fallback, for the callers' ends.
template <class T>
T Failed(T fallback, int wsaError = WSAGetLastError()) {
  lastError = ErrnoOf(wsaError);
  return fallback;
}

SOCKET Native(UdpSocket socket) { return static_cast<SOCKET>(socket); }

// Winsock is started once per process and left running until it ends.
bool WinsockReady() {
  static const int started = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data);
  }();
  if (started != 0) lastError = ErrnoOf(started);
  return started == 0;
}

bool Address(const std::string& ip, uint16_t port, sockaddr_in& addr) {
  addr = {};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (inet_pton(AF_INET, ip.c_str(), &addr.sin_addr) == 1) return true;
  lastError = EINVAL;
  return false;
}

}  // namespace

int UdpLastError() { return lastError; }

namespace {

class WinsockErrnoCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "generic"; }
  std::string message(int error) const override {
    switch (error) {
      case EADDRINUSE: return "Address already in use";
      case ENETUNREACH: return "Network is unreachable";
      case ENETDOWN: return "Network is down";
      case EHOSTUNREACH: return "No route to host";
      case EADDRNOTAVAIL: return "Cannot assign requested address";
      case EWOULDBLOCK: return "Resource temporarily unavailable";
      case ECONNREFUSED: return "Connection refused";
      case EMSGSIZE: return "Message too long";
      case ENOBUFS: return "No buffer space available";
      case ENOTSOCK: return "Socket operation on non-socket";
      case EAFNOSUPPORT: return "Address family not supported by protocol";
      default: return std::generic_category().message(error);
    }
  }
};

}  // namespace

const std::error_category& UdpErrorCategory() {
  static const WinsockErrnoCategory category;
  return category;
}

UdpSocket OpenUdpSocket(const std::string& ip, uint16_t port, UdpSocketOptions options) {
  if (!WinsockReady()) return kNoUdpSocket;
  sockaddr_in local{};
  if (!Address(ip, port, local)) return kNoUdpSocket;
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) return Failed(kNoUdpSocket);
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  auto fail = [s](int wsaError) {
    closesocket(s);
    return Failed(kNoUdpSocket, wsaError);
  };
  BOOL on = TRUE;
  if (options.reuseAddress)
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
  // Best effort: refused, the port is merely shared as on POSIX.
  if (options.exclusive)
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  if (options.broadcast &&
      setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) != 0)
    return fail(WSAGetLastError());
  // Otherwise a datagram sent to a closed port makes the next receive fail with WSAECONNRESET.
  BOOL report = FALSE;
  DWORD returned = 0;
  WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
  if (options.nonBlocking) {
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) return fail(WSAGetLastError());
  }
  if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    const int error = WSAGetLastError();
    // A port held exclusively by another program, or one the system reserves, is refused as
    // access denied: to the user it is a port held all the same.
    return fail(error == WSAEACCES ? WSAEADDRINUSE : error);
  }
  return static_cast<UdpSocket>(s);
}

void CloseUdpSocket(UdpSocket socket) {
  if (socket != kNoUdpSocket) closesocket(Native(socket));
}

uint16_t UdpLocalPort(UdpSocket socket) {
  sockaddr_in bound{};
  int len = sizeof bound;
  getsockname(Native(socket), reinterpret_cast<sockaddr*>(&bound), &len);
  return ntohs(bound.sin_port);
}

bool UdpSendTo(UdpSocket socket, const std::string& ip, uint16_t port, const uint8_t* data,
               size_t len) {
  sockaddr_in to{};
  if (!Address(ip, port, to)) return false;
  const int r = sendto(Native(socket), reinterpret_cast<const char*>(data), static_cast<int>(len),
                       0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  return r == SOCKET_ERROR ? Failed(false) : true;
}

long UdpReceiveFrom(UdpSocket socket, uint8_t* buf, size_t cap, std::string* from,
                    uint16_t* fromPort) {
  // Without waiting: ask first, as a blocking socket has no flag for it.
  fd_set set;
  FD_ZERO(&set);
  FD_SET(Native(socket), &set);
  timeval now{0, 0};
  if (select(0, &set, nullptr, nullptr, &now) == 0) return Failed(-1L, WSAEWOULDBLOCK);
  sockaddr_in sender{};
  int senderLen = sizeof sender;
  int r = recvfrom(Native(socket), reinterpret_cast<char*>(buf), static_cast<int>(cap), 0,
                   reinterpret_cast<sockaddr*>(&sender), &senderLen);
  if (r == SOCKET_ERROR) {
    const int error = WSAGetLastError();
    // Winsock fills the buffer and drops the rest; POSIX returns the part that fit.
    if (error != WSAEMSGSIZE) return Failed(-1L, error);
    r = static_cast<int>(cap);
  }
  if (from) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
    *from = text;
  }
  if (fromPort) *fromPort = ntohs(sender.sin_port);
  return r;
}

int UdpWaitReadable(const std::vector<UdpSocket>& sockets, std::vector<bool>& readable,
                    int timeoutMs) {
  readable.assign(sockets.size(), false);
  fd_set set;
  FD_ZERO(&set);
  for (UdpSocket s : sockets) FD_SET(Native(s), &set);
  timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  const int r = select(0, &set, nullptr, nullptr, timeoutMs < 0 ? nullptr : &limit);
  if (r == SOCKET_ERROR) return Failed(-1);
  for (size_t i = 0; i < sockets.size(); ++i) readable[i] = FD_ISSET(Native(sockets[i]), &set) != 0;
  return r;
}

bool ParseIpv4Text(const std::string& text, uint32_t* hostOrder) {
  if (!WinsockReady()) return false;
  in_addr addr{};
  if (inet_pton(AF_INET, text.c_str(), &addr) != 1) return false;
  if (hostOrder) *hostOrder = ntohl(addr.s_addr);
  return true;
}

// Winsock waits on sockets only: a loopback socket that sends itself a datagram.
UdpWake::UdpWake() {
  read_ = OpenUdpSocket("127.0.0.1", 0, {.nonBlocking = true});
  if (read_ == kNoUdpSocket)
    throw std::system_error(UdpLastError(), UdpErrorCategory(), "wake-up socket");
}

UdpWake::~UdpWake() { CloseUdpSocket(read_); }

void UdpWake::Signal() {
  const uint8_t wake = 1;
  UdpSendTo(read_, "127.0.0.1", UdpLocalPort(read_), &wake, 1);
}

}  // namespace orvu

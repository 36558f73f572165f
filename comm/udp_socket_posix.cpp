// The socket calls over POSIX sockets; errno is the error as it is.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "comm/udp_socket.h"

namespace orvu {
namespace {

// An address that inet_pton rejects sets errno to EINVAL, so UdpLastError reports it like any
// failed system call.
bool Address(const std::string& ip, uint16_t port, sockaddr_in& addr) {
  addr = {};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (inet_pton(AF_INET, ip.c_str(), &addr.sin_addr) == 1) return true;
  errno = EINVAL;
  return false;
}

int Fd(UdpSocket socket) { return static_cast<int>(socket); }

}  // namespace

int UdpLastError() { return errno; }

const std::error_category& UdpErrorCategory() { return std::generic_category(); }

UdpSocket OpenUdpSocket(const std::string& ip, uint16_t port, UdpSocketOptions options) {
  sockaddr_in local{};
  if (!Address(ip, port, local)) return kNoUdpSocket;
  // SOCK_CLOEXEC keeps the descriptor from child processes; SOCK_NONBLOCK is added only when asked
  // for.
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | (options.nonBlocking ? SOCK_NONBLOCK : 0), 0);
  if (fd < 0) return kNoUdpSocket;
  int on = 1;
  // Sharing is best effort: without it the bind below fails, and says why.
  if (options.reuseAddress) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // A failed SO_BROADCAST stops here before bind is tried, since || short-circuits.
  if ((options.broadcast && setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) ||
      bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
    // close may overwrite errno, so the error of setsockopt or bind is saved and put back for
    // UdpLastError.
    const int error = errno;
    close(fd);
    errno = error;
    return kNoUdpSocket;
  }
  return fd;
}

void CloseUdpSocket(UdpSocket socket) {
  if (socket != kNoUdpSocket) close(Fd(socket));
}

uint16_t UdpLocalPort(UdpSocket socket) {
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  // If getsockname fails, bound stays zeroed and port 0 is returned.
  getsockname(Fd(socket), reinterpret_cast<sockaddr*>(&bound), &len);
  return ntohs(bound.sin_port);
}

bool UdpSendTo(UdpSocket socket, const std::string& ip, uint16_t port, const uint8_t* data,
               size_t len) {
  sockaddr_in to{};
  if (!Address(ip, port, to)) return false;
  ssize_t r;
  // A send interrupted by a signal is retried until it goes out or fails otherwise.
  do {
    r = sendto(Fd(socket), data, len, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  } while (r < 0 && errno == EINTR);
  return r >= 0;
}

long UdpReceiveFrom(UdpSocket socket, uint8_t* buf, size_t cap, std::string* from,
                    uint16_t* fromPort) {
  sockaddr_in sender{};
  socklen_t senderLen = sizeof sender;
  // MSG_DONTWAIT keeps this call from waiting even on a blocking socket; a datagram longer than
  // cap is cut and r is cap.
  const ssize_t r = recvfrom(Fd(socket), buf, cap, MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&sender), &senderLen);
  if (r < 0) return -1;
  if (from) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
    *from = text;
  }
  if (fromPort) *fromPort = ntohs(sender.sin_port);
  return static_cast<long>(r);
}

int UdpWaitReadable(const std::vector<UdpSocket>& sockets, std::vector<bool>& readable,
                    int timeoutMs) {
  std::vector<pollfd> fds;
  for (UdpSocket s : sockets) fds.push_back({Fd(s), POLLIN, 0});
  readable.assign(sockets.size(), false);
  // Any negative timeout becomes -1, poll's wait without end; on time-out (0) or failure (-1)
  // readable stays all false.
  const int r = poll(fds.data(), fds.size(), timeoutMs < 0 ? -1 : timeoutMs);
  if (r <= 0) return r;
  // POLLERR counts as readable, so a pending socket error such as ECONNREFUSED comes out of the
  // next receive rather than leaving the socket unread.
  for (size_t i = 0; i < fds.size(); ++i) readable[i] = (fds[i].revents & (POLLIN | POLLERR)) != 0;
  return r;
}

bool ParseIpv4Text(const std::string& text, uint32_t* hostOrder) {
  in_addr addr{};
  if (inet_pton(AF_INET, text.c_str(), &addr) != 1) return false;
  if (hostOrder) *hostOrder = ntohl(addr.s_addr);
  return true;
}

// A pipe: its reading end polls as any socket does.
UdpWake::UdpWake() {
  int fds[2];
  // The writing end is non-blocking, so Signal never waits on a full pipe.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw std::system_error(errno, std::generic_category(), "pipe");
  read_ = fds[0];
  write_ = fds[1];
}

UdpWake::~UdpWake() {
  close(Fd(read_));
  close(Fd(write_));
}

void UdpWake::Signal() {
  const char wake = 1;
  // The write's result is ignored: a pipe that already holds bytes is readable and still wakes the
  // waiter.
  [[maybe_unused]] ssize_t n = write(Fd(write_), &wake, 1);
}

}  // namespace orvu

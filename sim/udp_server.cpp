/*
 * Serves a set of simulated devices over real UDP: one socket per device address, all on one
 * shared port, plus an optional wildcard socket that catches broadcast discovery. Devices are
 * added first, then Start binds every socket and creates the wake handle before the serving thread
 * runs Serve. Serve waits on all sockets and hands each datagram to the device behind that socket
 * (or every device for discovery). It sends each reply at once or queues it in pending until its
 * delay elapses. Stop sets stop_, signals the wake handle, joins the thread and closes everything.
 * devices_ and sockets_ share indices.
 */
#include "sim/udp_server.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <system_error>

#include "comm/udp_socket.h"
#include "model/local_time.h"
#include "sim/frame_text.h"

namespace orvu {

namespace {

// Caps the datagrams taken from one readable socket per loop pass.
constexpr int kDatagramsPerWake = 64;

using Steady = std::chrono::steady_clock;

// 65536 bytes holds any UDP payload, so a received datagram is never cut short.
constexpr size_t kDatagramMax = 65536;
// Binding starts over at most this many times, and only when port 0 was asked for.
constexpr int kBindAttempts = 20;

// UdpLastError is read when the exception is built, so this must be called right after the failing
// call.
[[noreturn]] void ThrowSocketError(const std::string& what, const std::string& ip,
                                   uint16_t port) {
  throw std::system_error(UdpLastError(), UdpErrorCategory(),
                          what + " " + ip + ":" + std::to_string(port));
}

std::string AddressText(const std::string& ip, uint16_t port) {
  return ip + ":" + std::to_string(port);
}

// The address in host order, as the trace's records carry it (0 for a text that is none).
uint32_t HostAddress(const std::string& ip) {
  uint32_t address = 0;
  ParseIpv4Text(ip, &address);
  return address;
}

// A non-blocking datagram socket bound to ip:port; kNoUdpSocket on failure.
UdpSocket BoundSocket(const std::string& ip, uint16_t port, bool shared) {
  // Sharing the port between the wildcard broadcast listener and the per-address sockets.
  return OpenUdpSocket(ip, port, {.broadcast = shared, .reuseAddress = shared, .nonBlocking = true});
}

// "HH:MM:SS.mmm" local time, to set the log beside the tool's own observations.
std::string WallClockText() {
  using namespace std::chrono;
  // The time_t drops the sub-second part; the milliseconds come from the same now, as the epoch
  // count modulo 1000.
  const auto now = system_clock::now();
  const time_t seconds = system_clock::to_time_t(now);
  const tm local = LocalTime(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                local.tm_sec, int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000));
  return text;
}

bool IsDiscovery(const uint8_t* data, size_t len) {
  // Only a 12-byte datagram whose first four bytes are this tag and whose next four are 0xFF
  // matches; bytes 8-11 are not examined.
  return len == 12 && data[0] == 'M' && data[1] == 'M' && data[2] == 'D' && data[3] == 'O' &&
         data[4] == 0xFF && data[5] == 0xFF && data[6] == 0xFF && data[7] == 0xFF;
}

}  // namespace

// A reply held back by the delay fault until its time comes.
struct SimUdpServer::Pending {
  Steady::time_point due;
  // Index into both devices_ and sockets_, so a delayed reply leaves from the same device's
  // socket.
  size_t device;
  std::string toIp;
  uint16_t toPort;
  std::vector<uint8_t> bytes;
};

// Only a reference to clock is kept, and it is passed on to every SimDevice.
SimUdpServer::SimUdpServer(SimClock& clock, SimServerConfig config)
    : clock_(clock), config_(std::move(config)) {}

// Stopping first joins the serving thread before the devices and sockets it uses are destroyed.
SimUdpServer::~SimUdpServer() { Stop(); }

SimDevice& SimUdpServer::AddDevice(const SimDeviceConfig& config) {
  if (Running()) throw std::logic_error("SimUdpServer: devices are added before Start()");
  // Refuses a malformed address now rather than at Start().
  if (!ParseIpv4Text(config.ip)) throw std::invalid_argument("not an IPv4 address: " + config.ip);
  // Each device sits behind a unique_ptr, so the returned reference stays valid as the vector
  // grows.
  devices_.push_back(std::make_unique<SimDevice>(config, clock_));
  return *devices_.back();
}

// Linear scan that returns the first device with this exact address text.
SimDevice* SimUdpServer::Find(const std::string& ip) {
  for (auto& device : devices_) {
    if (device->Ip() == ip) return device.get();
  }
  return nullptr;
}

// Uses port_, the port BindAll actually bound.
std::vector<std::pair<std::string, uint16_t>> SimUdpServer::BroadcastTargets() const {
  std::vector<std::pair<std::string, uint16_t>> targets;
  for (const auto& device : devices_) targets.emplace_back(device->Ip(), port_);
  return targets;
}

void SimUdpServer::CloseAll() {
  for (UdpSocket s : sockets_) CloseUdpSocket(s);
  sockets_.clear();
  CloseUdpSocket(broadcastSocket_);
  broadcastSocket_ = kNoUdpSocket;
  // Resetting wake_ as well lets a later Start build a fresh one.
  wake_.reset();
}

// With port 0 the first socket picks a free port and the others must get the same one on
// their addresses; when one of them is taken there, start over with another port.
void SimUdpServer::BindAll(uint16_t port) {
  const bool shared = config_.listenBroadcast;
  for (int attempt = 0;; ++attempt) {
    // With port 0, chosen takes the port the first socket got, and every later device binds that
    // same port on its own address.
    uint16_t chosen = port;
    bool retry = false;
    for (const auto& device : devices_) {
      const UdpSocket fd = BoundSocket(device->Ip(), chosen, shared);
      if (fd == kNoUdpSocket) {
        const int saved = UdpLastError();
        CloseAll();
        // Example: the first device gets port 50123, but 50123 is taken on the second device's
        // address. Everything is closed, and the next attempt asks for a new free port. Any other
        // error, or the twentieth failure, throws.
        if (port == 0 && saved == EADDRINUSE && attempt + 1 < kBindAttempts) {
          retry = true;
          break;
        }
        throw std::system_error(saved, UdpErrorCategory(),
                                "cannot bind " + AddressText(device->Ip(), chosen));
      }
      if (chosen == 0) chosen = UdpLocalPort(fd);
      sockets_.push_back(fd);
    }
    if (retry) continue;
    // With no device sockets to pick the port, a throwaway wildcard socket learns a free one,
    // which the broadcast socket then binds.
    if (devices_.empty() && chosen == 0 && shared) {
      const UdpSocket probe = BoundSocket("0.0.0.0", 0, true);
      if (probe == kNoUdpSocket) ThrowSocketError("cannot bind", "0.0.0.0", 0);
      chosen = UdpLocalPort(probe);
      CloseUdpSocket(probe);
    }
    if (shared) {
      // Bound last, beside the per-address sockets that already hold the port; all of them were
      // opened with reuseAddress.
      broadcastSocket_ = BoundSocket("0.0.0.0", chosen, true);
      if (broadcastSocket_ == kNoUdpSocket) {
        const int saved = UdpLastError();
        CloseAll();
        throw std::system_error(saved, UdpErrorCategory(),
                                "cannot bind " + AddressText("0.0.0.0", chosen));
      }
    }
    port_ = chosen;
    return;
  }
}

void SimUdpServer::Start() {
  // A second Start while running does nothing.
  if (Running()) return;
  BindAll(config_.port);
  try {
    wake_ = std::make_unique<UdpWake>();
  } catch (...) {
    // The sockets are released if the wake handle cannot be made, so Start may be tried again.
    CloseAll();
    throw;
  }
  // Cleared before the thread starts, so a server stopped earlier can serve again.
  stop_ = false;
  thread_ = std::thread([this] { Serve(); });
}

void SimUdpServer::Stop() {
  if (!Running()) return;
  stop_ = true;
  // Wakes the blocked wait so the loop sees stop_ without waiting for traffic.
  wake_->Signal();
  thread_.join();
  CloseAll();
}

void SimUdpServer::Serve() {
  // Touched only by the serving thread, so it needs no locking.
  std::vector<Pending> pending;
  std::vector<uint8_t> buffer(kDatagramMax);

  auto log = [&](const char* dir, const std::string& from, const std::string& to,
                 const uint8_t* data, size_t len) {
    if (!config_.log) return;
    config_.log(WallClockText() + " " + dir + " " + from + " -> " + to + " " +
                FrameText(data, len));
  };
  auto record = [&](uint32_t fromIp, uint16_t fromPort, uint32_t toIp, uint16_t toPort,
                    const uint8_t* data, size_t len) {
    if (config_.record) config_.record(DatagramEnds{fromIp, fromPort, toIp, toPort}, data, len);
  };
  auto sendFrom = [&](size_t device, const std::string& toIp, uint16_t toPort,
                      const std::vector<uint8_t>& bytes) {
    const std::string self = devices_[device]->Ip() + ":" + std::to_string(port_);
    const bool sent = UdpSendTo(sockets_[device], toIp, toPort, bytes.data(), bytes.size());
    // Every attempt is logged, but only sent datagrams are recorded.
    log(sent ? "send" : "send-failed", self, AddressText(toIp, toPort), bytes.data(),
        bytes.size());
    if (sent)
      record(HostAddress(devices_[device]->Ip()), port_, HostAddress(toIp), toPort, bytes.data(),
             bytes.size());
  };
  auto answer = [&](size_t device, const std::string& toIp, uint16_t toPort, const uint8_t* data,
                    size_t len) {
    // Handle may yield no reply, one or several; those with a positive delayMs go to pending
    // instead of being sent now.
    for (SimOutgoing& out : devices_[device]->Handle(data, len)) {
      if (out.delayMs <= 0) {
        sendFrom(device, toIp, toPort, out.bytes);
      } else {
        pending.push_back({Steady::now() + std::chrono::milliseconds(out.delayMs), device, toIp,
                           toPort, std::move(out.bytes)});
      }
    }
  };

  // Device sockets come first in device order, then the broadcast socket, then the wake handle
  // last; the read loop below stops before that last entry.
  std::vector<UdpSocket> fds = sockets_;
  if (broadcastSocket_ != kNoUdpSocket) fds.push_back(broadcastSocket_);
  fds.push_back(wake_->Handle());
  std::vector<bool> readable;

  while (!stop_) {
    int timeout = -1;
    const Steady::time_point now = Steady::now();
    for (const Pending& p : pending) {
      // The +1 ms keeps truncation from ending the wait just before a reply is due. Something due
      // in 2.4 ms counts as 2, giving a timeout of 3. Overdue replies clamp to 0, and without
      // pending replies the wait has no limit (-1).
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(p.due - now).count() + 1;
      timeout = timeout < 0 ? int(std::max<long long>(ms, 0))
                            : std::min(timeout, int(std::max<long long>(ms, 0)));
    }
    // An interrupted wait is retried; any other failure ends serving.
    if (UdpWaitReadable(fds, readable, timeout) < 0 && UdpLastError() != EINTR) break;
    if (stop_) break;

    for (size_t i = 0; i + 1 < fds.size(); ++i) {
      if (!readable[i]) continue;
      // A bounded batch per wake-up: a flood at one address must not starve the other
      // devices, the delayed replies or Stop().
      for (int batch = 0; batch < kDatagramsPerWake && !stop_; ++batch) {
        std::string fromIp;
        uint16_t fromPort = 0;
        const long n = UdpReceiveFrom(fds[i], buffer.data(), buffer.size(), &fromIp, &fromPort);
        if (n < 0) break;  // EAGAIN: drained
        const size_t len = size_t(n);
        const std::string from = AddressText(fromIp, fromPort);
        // Indices below sockets_.size() are device sockets; the only other index reached here is
        // the broadcast socket.
        if (i < sockets_.size()) {
          log("recv", from, devices_[i]->Ip() + ":" + std::to_string(port_), buffer.data(), len);
          record(HostAddress(fromIp), fromPort, HostAddress(devices_[i]->Ip()), port_,
                 buffer.data(), len);
          answer(i, fromIp, fromPort, buffer.data(), len);
        } else {
          // The wildcard socket: discovery goes to every device, anything else was meant for
          // an address no device has.
          log("recv", from, "*:" + std::to_string(port_), buffer.data(), len);
          // 0xFFFFFFFF marks the wildcard socket as the destination in the record.
          record(HostAddress(fromIp), fromPort, 0xFFFFFFFF, port_, buffer.data(), len);
          if (!IsDiscovery(buffer.data(), len)) continue;
          for (size_t d = 0; d < devices_.size(); ++d)
            answer(d, fromIp, fromPort, buffer.data(), len);
        }
      }
    }

    // Sampled after the reads, so replies that fell due while reading go out in this pass. erase
    // keeps the others in order.
    const Steady::time_point after = Steady::now();
    for (size_t k = 0; k < pending.size();) {
      if (pending[k].due <= after) {
        sendFrom(pending[k].device, pending[k].toIp, pending[k].toPort, pending[k].bytes);
        pending.erase(pending.begin() + long(k));
      } else {
        ++k;
      }
    }
  }
}

}  // namespace orvu

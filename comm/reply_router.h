// Transactions with many devices side by side on one endpoint. Each device talks through a lane
// of its own: its requests go out on the shared endpoint, and only the datagrams that carry its
// identity come back through the lane. Its transactions then match what they receive exactly as
// on a plain endpoint (tag, identity, reply command; a late reply to an earlier try counts), so
// a reply for one device is never consumed by another device's transaction, and every
// datagram of no device being talked to is dropped instead of prolonging someone's wait.
//
// One thread of the router receives for all lanes; the devices' threads send. The endpoint must
// therefore take a Send (at most one at a time: the router serialises them) while a Receive
// waits on another thread, as one socket does. Searches stay on the plain endpoint: a lane
// carries only one device's traffic. Each device has one transaction at a time, as on a plain
// endpoint.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/endpoint.h"

namespace orvu {

class ReplyRouter {
 public:
  // defaultTimeoutMs: what a lane's Receive waits for kDefaultTimeout, the endpoint's own wait.
  explicit ReplyRouter(Endpoint& endpoint, int defaultTimeoutMs = kReceiveTimeoutMs);
  // Stops receiving; no lane may be in use any more.
  ~ReplyRouter();
  ReplyRouter(const ReplyRouter&) = delete;
  ReplyRouter& operator=(const ReplyRouter&) = delete;

  // The lane of the device with identity id, made on first use; it lives as long as the router.
  Endpoint& Lane(uint32_t id);

  // Datagrams a lane keeps while nobody takes them; beyond, the oldest goes.
  static constexpr size_t kLaneQueue = 64;

 private:
  class DeviceLane;
  struct Datagram {
    std::vector<uint8_t> bytes;
    std::string from;
  };

  void ReceiveLoop();
  void Deliver(Datagram datagram);
  void SendLocked(const std::string& ip, uint16_t port, const uint8_t* data, size_t len);

  Endpoint& endpoint_;
  const int defaultTimeoutMs_;
  std::mutex sendMutex_;
  std::mutex mutex_;  // guards lanes_, their queues, and stop_
  std::map<uint32_t, std::unique_ptr<DeviceLane>> lanes_;
  bool stop_ = false;
  std::thread receiver_;
};

}  // namespace orvu

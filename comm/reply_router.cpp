// The router's receiving thread and the devices' lanes.
#include "comm/reply_router.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>

#include "comm/le.h"

namespace orvu {
namespace {

// How long the receiving thread waits at a time: the longest a router takes to stop.
constexpr int kReceiveSliceMs = 20;
// Every frame of the protocol carries the identity at offset 4.
constexpr size_t kIdentityOffset = 4;

}  // namespace

class ReplyRouter::DeviceLane : public Endpoint {
 public:
  explicit DeviceLane(ReplyRouter& router) : router_(router) {}

  void Send(const std::string& ip, uint16_t port, const uint8_t* data, size_t len) override {
    router_.SendLocked(ip, port, data, len);
  }
  void Broadcast(const uint8_t* data, size_t len) override {
    const std::lock_guard<std::mutex> lock(router_.sendMutex_);
    router_.endpoint_.Broadcast(data, len);
  }
  std::vector<BroadcastTarget> BroadcastTargets() const override {
    return router_.endpoint_.BroadcastTargets();
  }
  size_t Receive(uint8_t* buf, size_t cap, int timeoutMs, std::string* from) override {
    const int wait = timeoutMs == kDefaultTimeout ? router_.defaultTimeoutMs_ : std::max(timeoutMs, 0);
    std::unique_lock<std::mutex> lock(router_.mutex_);
    if (!arrived_.wait_for(lock, std::chrono::milliseconds(wait), [this] { return !queue_.empty(); }))
      return 0;
    Datagram datagram = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    const size_t n = std::min(cap, datagram.bytes.size());
    std::memcpy(buf, datagram.bytes.data(), n);
    if (from) *from = std::move(datagram.from);
    return n;
  }
  uint16_t DevicePort() const override { return router_.endpoint_.DevicePort(); }
  uint16_t DevicePortOf(const std::string& ip) const override {
    return router_.endpoint_.DevicePortOf(ip);
  }
  bool Stopping() const override { return router_.endpoint_.Stopping(); }

  // Under the router's mutex.
  void Queue(Datagram datagram) {
    if (queue_.size() == kLaneQueue) queue_.pop_front();
    queue_.push_back(std::move(datagram));
    arrived_.notify_one();
  }

 private:
  ReplyRouter& router_;
  std::deque<Datagram> queue_;
  std::condition_variable arrived_;
};

ReplyRouter::ReplyRouter(Endpoint& endpoint, int defaultTimeoutMs)
    : endpoint_(endpoint), defaultTimeoutMs_(defaultTimeoutMs), receiver_([this] { ReceiveLoop(); }) {}

ReplyRouter::~ReplyRouter() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  receiver_.join();
}

Endpoint& ReplyRouter::Lane(uint32_t id) {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::unique_ptr<DeviceLane>& lane = lanes_[id];
  if (!lane) lane = std::make_unique<DeviceLane>(*this);
  return *lane;
}

void ReplyRouter::SendLocked(const std::string& ip, uint16_t port, const uint8_t* data, size_t len) {
  const std::lock_guard<std::mutex> lock(sendMutex_);
  endpoint_.Send(ip, port, data, len);
}

void ReplyRouter::ReceiveLoop() {
  std::vector<uint8_t> buf(kReceiveBufferSize);
  for (;;) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
    }
    Datagram datagram;
    size_t n = 0;
    try {
      n = endpoint_.Receive(buf.data(), buf.size(), kReceiveSliceMs, &datagram.from);
    } catch (const std::system_error&) {
      // A receive the system refused: the lanes' transactions wait it out as silence, as a
      // plain endpoint's failing receive is a try without answer. Not retried at once, so a
      // lasting failure does not spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(kReceiveSliceMs));
      continue;
    }
    if (n == 0) continue;
    datagram.bytes.assign(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(n));
    Deliver(std::move(datagram));
  }
}

void ReplyRouter::Deliver(Datagram datagram) {
  if (datagram.bytes.size() < kIdentityOffset + 4) return;
  const uint32_t id = GetLe32(datagram.bytes.data() + kIdentityOffset);
  const std::lock_guard<std::mutex> lock(mutex_);
  const auto lane = lanes_.find(id);
  if (lane != lanes_.end()) lane->second->Queue(std::move(datagram));
}

}  // namespace orvu

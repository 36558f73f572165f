// One device's AES-128 key schedule for its session: keyed with the session key when the
// session opens, wiped when it ends, so that devices talked to side by side never share
// cipher state and no key outlives its session in a schedule.
#pragma once
#include <cstdint>
#include <cstring>

#include "comm/aes.h"
#include "comm/wipe.h"

namespace orvu {

class SessionCipher {
 public:
  SessionCipher() = default;
  SessionCipher(const SessionCipher&) = delete;
  // Records are assigned when the device set reorders them; the schedule goes along.
  SessionCipher& operator=(const SessionCipher& other) {
    if (this == &other) return *this;
    if (other.keyed_) KeyedWith(other.key_);
    else Wipe();
    return *this;
  }
  ~SessionCipher() { Wipe(); }

  // The cipher keyed with key. Keyed again only when key is not the one it holds: the
  // record's key may be replaced while its session lasts (a new session, a test).
  AES128& KeyedWith(const uint8_t* key) {
    if (!keyed_ || std::memcmp(key_, key, sizeof key_) != 0) {
      aes_.SetKey(key);
      std::memcpy(key_, key, sizeof key_);
      keyed_ = true;
    }
    return aes_;
  }
  void Wipe() {
    static const uint8_t kNoKey[16] = {};
    aes_.SetKey(kNoKey);
    SecureWipe(key_, sizeof key_);
    keyed_ = false;
  }

 private:
  AES128 aes_;
  uint8_t key_[16] = {};
  bool keyed_ = false;
};

}  // namespace orvu

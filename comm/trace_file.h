// A frame trace being written: a pcap file (comm/pcap_writer.h) that every datagram is added
// to as it passes. Each record is written whole and flushed at once, so a trace cut short by
// Ctrl-C, a crash or a full disk reads up to its last whole record. A trace that cannot be
// written is told once and stops; it never stops the communication it records.
//
// Thread-safe: datagrams may be recorded from several threads at once, each record stamped
// and written under one lock, so the stamps follow the order of the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>

#include "comm/pcap_writer.h"

namespace orvu {

class TraceFile {
 public:
  // Told of the failure that stopped a trace: its file (as given to Start) and the system's
  // error. Called once per trace, on the thread that recorded, outside the trace's lock.
  using Tell = std::function<void(const std::string& path, const std::error_code& error)>;

  explicit TraceFile(Tell tell = {});
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // Creates (or empties) the file at path and writes its header; a trace already running is
  // closed first. Throws std::system_error with the system's error when the file cannot be
  // created or its header written; no trace runs then.
  void Start(const std::string& path);
  // Closes the file; what was recorded stays. Nothing happens without a running trace.
  void Stop();
  bool Running() const;

  // One datagram, stamped with the current time; nothing without a running trace. Never
  // throws: a record that cannot be written stops the trace and is told.
  void Record(const DatagramEnds& ends, const uint8_t* data, size_t len) noexcept;

 private:
  void CloseLocked();

  Tell tell_;
  mutable std::mutex mutex_;
  std::FILE* file_ = nullptr;
  std::string path_;
};

// The microseconds since 1970-01-01 UTC now, as a trace stamps its records.
int64_t TraceClockNow();

}  // namespace orvu

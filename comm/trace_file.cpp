#include "comm/trace_file.h"

#include <cerrno>
#include <chrono>
#include <utility>
#include <vector>

namespace orvu {
namespace {

std::error_code LastError() { return {errno ? errno : EIO, std::generic_category()}; }

// One write of the whole buffer, then a flush: a failure of either is the record's.
bool WriteWhole(std::FILE* file, const uint8_t* data, size_t len) {
  errno = 0;
  return std::fwrite(data, 1, len, file) == len && std::fflush(file) == 0;
}

}  // namespace

int64_t TraceClockNow() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

TraceFile::TraceFile(Tell tell) : tell_(std::move(tell)) {}

TraceFile::~TraceFile() { Stop(); }

void TraceFile::Start(const std::string& path) {
  std::lock_guard<std::mutex> lock(mutex_);
  CloseLocked();
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::system_error(LastError(), path);
  const auto header = PcapFileHeader();
  if (!WriteWhole(file, header.data(), header.size())) {
    const std::error_code error = LastError();
    std::fclose(file);
    throw std::system_error(error, path);
  }
  file_ = file;
  path_ = path;
}

void TraceFile::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  CloseLocked();
}

bool TraceFile::Running() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return file_ != nullptr;
}

void TraceFile::CloseLocked() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  path_.clear();
}

void TraceFile::Record(const DatagramEnds& ends, const uint8_t* data, size_t len) noexcept {
  std::error_code error;
  std::string path;
  try {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!file_) return;
    const std::vector<uint8_t> record = PcapRecord(TraceClockNow(), ends, data, len);
    if (WriteWhole(file_, record.data(), record.size())) return;
    error = LastError();
    path = path_;
    CloseLocked();
  } catch (const std::exception&) {
    // Only memory for one record can run out here; the trace stops as on a full disk.
    error = std::make_error_code(std::errc::not_enough_memory);
    std::lock_guard<std::mutex> lock(mutex_);
    path = path_;
    CloseLocked();
  }
  if (tell_) {
    try {
      tell_(path, error);
    } catch (...) {
      // Telling must not stop the communication either.
    }
  }
}

}  // namespace orvu

// The trace file: whole records flushed as they come, from several threads at once, a file
// that cannot be created refused at once, and one that stops taking records told once.
#include "comm/trace_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include "tests/comm/pcap_read.h"

namespace orvu::test {
namespace {

// A name of this run's own: the same test may run at once from several build folders.
std::string TempPath(const std::string& name) {
  static const std::string run = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
  return testing::TempDir() + "trace-" + run + "-" + name;
}

const DatagramEnds kEnds{0x7F000001, 40000, 0x7F000002, 45389};

// Every record is on disk the moment Record returns: read back while the trace still runs.
TEST(TraceFile, EachRecordIsWholeOnDiskAtOnce) {
  const std::string path = TempPath("flushed.pcap");
  TraceFile trace;
  EXPECT_FALSE(trace.Running());
  trace.Record(kEnds, nullptr, 0);  // no trace: nothing, no file
  trace.Start(path);
  EXPECT_TRUE(trace.Running());
  EXPECT_EQ(ReadTrace(path).header.size(), kPcapFileHeaderSize);
  const int64_t before = TraceClockNow();
  const uint8_t frame[] = {'M', 'M', 'D', 'O', 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3};
  trace.Record(kEnds, frame, sizeof frame);
  const TraceRead read = ReadTrace(path);
  ASSERT_EQ(read.packets.size(), 1u);
  EXPECT_EQ(read.trailing, 0u);
  EXPECT_EQ(read.packets[0].payload, std::vector<uint8_t>(frame, frame + sizeof frame));
  const int64_t stamp = int64_t{read.packets[0].seconds} * 1000000 + read.packets[0].micros;
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, TraceClockNow());
  trace.Stop();
  trace.Record(kEnds, frame, sizeof frame);  // after Stop: not recorded
  EXPECT_EQ(ReadTrace(path).packets.size(), 1u);
  std::filesystem::remove(path);
}

// Four threads record at once: every record whole, stamps in file order.
TEST(TraceFile, ConcurrentRecordsStayWholeAndInOrder) {
  const std::string path = TempPath("threads.pcap");
  TraceFile trace;
  trace.Start(path);
  std::vector<std::thread> threads;
  for (uint8_t t = 0; t < 4; ++t) {
    threads.emplace_back([&trace, t] {
      std::vector<uint8_t> frame(19 + t * 100, t);
      for (int i = 0; i < 250; ++i) trace.Record(kEnds, frame.data(), frame.size());
    });
  }
  for (std::thread& t : threads) t.join();
  trace.Stop();
  const TraceRead read = ReadTrace(path);
  ASSERT_EQ(read.packets.size(), 1000u);
  EXPECT_EQ(read.trailing, 0u);
  uint64_t last = 0;
  for (const TracedPacket& p : read.packets) {
    ASSERT_FALSE(p.payload.empty());
    EXPECT_EQ(p.payload.size(), 19u + p.payload[0] * 100u);
    const uint64_t stamp = uint64_t{p.seconds} * 1000000 + p.micros;
    EXPECT_GE(stamp, last);
    last = stamp;
  }
  std::filesystem::remove(path);
}

TEST(TraceFile, AFileThatCannotBeCreatedIsRefusedWithTheSystemsError) {
  TraceFile trace;
  try {
    trace.Start(TempPath("no such folder/t.pcap"));
    FAIL() << "started";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::no_such_file_or_directory);
  }
  EXPECT_FALSE(trace.Running());
#ifndef _WIN32
  // A device that takes no byte: the header's write fails as a full disk.
  EXPECT_THROW(trace.Start("/dev/full"), std::system_error);
  EXPECT_FALSE(trace.Running());
#endif
}

#ifndef _WIN32
// A file size limit stands for a disk filling up: the record it cuts is told once, with its
// error, the trace stops, and the file reads up to its last whole record.
TEST(TraceFile, AWriteThatFailsIsToldOnceAndStopsTheTrace) {
  const std::string path = TempPath("full.pcap");
  std::vector<std::pair<std::string, std::error_code>> told;
  TraceFile trace([&](const std::string& p, const std::error_code& e) { told.emplace_back(p, e); });
  const std::vector<uint8_t> frame(100, 0x55);
  const size_t record = kPcapRecordHeaderSize + kIpv4HeaderSize + kUdpHeaderSize + frame.size();

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct sigaction ignore {}, previous{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit limited = saved;
  limited.rlim_cur = kPcapFileHeaderSize + 2 * record + record / 2;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  trace.Start(path);
  for (int i = 0; i < 5; ++i) trace.Record(kEnds, frame.data(), frame.size());
  const bool running = trace.Running();
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_FALSE(running);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].first, path);
  EXPECT_EQ(told[0].second, std::errc::file_too_large);
  const TraceRead read = ReadTrace(path);
  EXPECT_EQ(read.packets.size(), 2u);
  EXPECT_EQ(read.trailing, record / 2);
  // Started again, the trace runs and can be told of its own failure.
  trace.Start(path);
  trace.Record(kEnds, frame.data(), frame.size());
  trace.Stop();
  EXPECT_EQ(ReadTrace(path).packets.size(), 1u);
  EXPECT_EQ(told.size(), 1u);
  std::filesystem::remove(path);
}
#endif  // _WIN32

}  // namespace
}  // namespace orvu::test

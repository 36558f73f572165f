// report --all and backup --all on several controllers side by side (--jobs) write exactly what
// one controller after the other writes: the same files, the same progress lines with the same
// [i/n], the same summary and status; every session is closed.
#include <algorithm>
#include <sstream>

#include "backup/backup_file.h"
#include "sim/scenario.h"
#include "tests/app/cli_fixture.h"
#include "tests/loopback_addresses.h"

namespace orvu::test {
namespace {

constexpr int kControllers = 8;

// A small unhealthy site, made afresh for each run (a controller that loses its power stays
// without it): late replies everywhere, one controller locked, one held by another program,
// one that goes silent after the search.
struct Site {
  Site() {
    for (int k = 0; k < kControllers; ++k) {
      SimDeviceConfig config = k % 2 ? LargeInstallation(uint16_t(1201 + k), "127.0.0." + std::to_string(2 + k), 2)
                                     : SmallInstallation(uint16_t(1201 + k), "127.0.0." + std::to_string(2 + k), 3);
      config.faults.delayReply = 0.5;
      config.faults.delayMs = 2;
      config.faults.delayMaxMs = 30;
      config.faults.duplicateReply = 0.1;
      config.faults.seed = uint32_t(7 + k);
      if (k == 2) config.mode = 0;  // Blokada: error 9
      if (k == 4) config.foreignSession = SimForeignSession::kHeld;  // error 2
      if (k == 5) config.silentAfterSearch = true;  // error 1, after its retries
      devices.push_back(&server.AddDevice(config));
    }
    server.Start();
    endpoint = std::make_unique<PosixUdpEndpoint>(ToolEndpointConfig(server));
  }

  CliRun Run(const std::vector<std::string>& args) { return RunOver(*endpoint, args); }

  ManualClock clock;
  SimUdpServer server{clock};
  std::vector<SimDevice*> devices;
  std::unique_ptr<PosixUdpEndpoint> endpoint;
};

// The lines of text, sorted, with the output directory dir read as "DIR".
std::vector<std::string> SortedLines(const std::string& text, const std::string& dir) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    for (size_t at = line.find(dir); at != std::string::npos; at = line.find(dir, at)) line.replace(at, dir.size(), "DIR");
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The backup's stamp is the one thing that may differ between two runs.
std::string WithoutStamp(std::string text) {
  const size_t at = text.find("\"taken\": \"");
  if (at != std::string::npos) text.erase(at, text.find('"', at + 10) + 1 - at);
  return text;
}

TEST(CliSite, SideBySideWritesWhatOneAfterTheOtherWrites) {
  ORVU_SKIP_WITHOUT_LOOPBACK_ADDRESSES();
  for (const std::string command : {"report", "backup"}) {
    SCOPED_TRACE(command);
    TempDir dir;
    CliRun runs[2];
    const std::string jobs[2] = {"1", "8"};
    for (int r = 0; r < 2; ++r) {
      Site site;
      std::vector<std::string> args{command, "--all", "--dir", dir.File(jobs[r]), "--jobs", jobs[r]};
      if (command == "report") args.insert(args.end(), {"--date", "2024-05-07"});
      runs[r] = site.Run(args);
      for (SimDevice* device : site.devices) EXPECT_FALSE(device->HoldsOwnSession()) << device->Ip();
    }
    // The first failure in the search's order: the locked third controller.
    EXPECT_EQ(runs[0].status, 9) << runs[0].err;
    EXPECT_EQ(runs[1].status, 9) << runs[1].err;
    // The lines may come in another order, but they are the same lines, the summary last.
    EXPECT_EQ(SortedLines(runs[1].err, dir.File(jobs[1])), SortedLines(runs[0].err, dir.File(jobs[0])))
        << runs[0].err << "\n----\n" << runs[1].err;
    for (const CliRun& run : runs) {
      EXPECT_NE(run.err.find("[3/8] K46_01203, tryb: Blokada."), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("[5/8] K46_01205, tryb: "), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("[6/8] K46_01206, tryb: Niedostępny."), std::string::npos) << run.err;
      const std::string summary = "orvuq46-cli: 5 of 8 " + command + "s written in ";
      EXPECT_EQ(run.err.rfind("\n" + summary), run.err.rfind('\n', run.err.size() - 2)) << run.err;
    }
    std::vector<std::string> names[2];
    for (int r = 0; r < 2; ++r)
      for (const auto& entry : std::filesystem::directory_iterator(dir.File(jobs[r])))
        names[r].push_back(entry.path().filename().string());
    std::sort(names[0].begin(), names[0].end());
    std::sort(names[1].begin(), names[1].end());
    ASSERT_EQ(names[0].size(), 5u);
    ASSERT_EQ(names[1], names[0]);
    for (const std::string& name : names[0])
      EXPECT_EQ(WithoutStamp(ReadBytes(dir.File(jobs[1] + "/" + name))),
                WithoutStamp(ReadBytes(dir.File(jobs[0] + "/" + name))))
          << name;
  }
}

}  // namespace
}  // namespace orvu::test

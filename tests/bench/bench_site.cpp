// A whole site's archive, one controller after the other against side by side.
//
// The site: 100 controllers served by the simulator on 127.0.0.2 ... 127.0.0.101 (a free port),
// 58 of them in a mode that lets their configuration be read, 42 locked; 10 % of the requests
// and 10 % of the replies lost, every reply 2-30 ms late; 15 of the readable ones lose their
// power right after the search. `orvuq46-cli backup --all` runs in-process over a real socket
// on 127.0.0.1, first with --jobs 1, then with the default --jobs, each on the site afresh.
// Prints both times, their ratio (goal: at least 8) and whether the two runs wrote the same
// files (every file equal but for the time each backup was taken).
//
//   bench_site [--controllers N] [--jobs N] [--stderr 1]
//   (--jobs: the second run's, by default the default; --stderr 1 prints what each run said)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/orvuq46-cli/cli.h"
#include "comm/posix_udp.h"
#include "sim/clock.h"
#include "sim/scenario.h"
#include "sim/udp_server.h"

namespace {

namespace fs = std::filesystem;

struct Run {
  int status = -1;
  double seconds = 0;
  std::string err;
};

// The site afresh: a controller that lost its power stays without it.
Run BackupSite(int controllers, const std::string& dir, const std::string& jobs) {
  orvu::RealClock clock;
  orvu::SimUdpServer server(clock);
  int readables = 0;
  for (int k = 0; k < controllers; ++k) {
    const std::string ip = "127.0.0." + std::to_string(2 + k);
    const uint16_t serial = static_cast<uint16_t>(1001 + k);
    const bool readable = k % 7 < 4;  // 58 of 100
    const uint8_t mode = readable ? (k % 2 ? 3 : 2) : (k % 2 ? 1 : 0);
    orvu::SimDeviceConfig config = k % 10 == 3 ? orvu::LargeInstallation(serial, ip, mode)
                                               : orvu::SmallInstallation(serial, ip, mode);
    config.faults.dropRequest = 0.1;
    config.faults.dropReply = 0.1;
    config.faults.delayReply = 1;
    config.faults.delayMs = 2;
    config.faults.delayMaxMs = 30;
    config.faults.seed = static_cast<uint32_t>(11 + k);
    // Every fourth readable one, 15 of the 58.
    config.silentAfterSearch = readable && readables++ % 4 == 1;
    server.AddDevice(config);
  }
  server.Start();
  orvu::UdpConfig udp;
  udp.bindIp = "127.0.0.1";
  udp.bindPort = 0;
  udp.devicePort = server.Port();
  udp.broadcastTo = server.BroadcastTargets();
  orvu::PosixUdpEndpoint endpoint(udp);

  std::vector<std::string> args{"backup", "--all", "--dir", dir};
  if (!jobs.empty()) args.insert(args.end(), {"--jobs", jobs});
  std::ostringstream out, err;
  Run run;
  const auto start = std::chrono::steady_clock::now();
  run.status = orvu::RunCli(args, endpoint, out, err);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.err = err.str();
  server.Stop();
  return run;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WithoutStamp(std::string text) {
  const size_t at = text.find("\"taken\": \"");
  if (at != std::string::npos) text.erase(at, text.find('"', at + 10) + 1 - at);
  return text;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string LastLine(const std::string& text) {
  const size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return "";
  const size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1) + 1);
}

}  // namespace

int main(int argc, char** argv) {
  int controllers = 100;
  std::string jobs;
  bool showStderr = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--controllers") controllers = std::clamp(std::atoi(argv[i + 1]), 1, 100);
    else if (option == "--jobs") jobs = argv[i + 1];
    else if (option == "--stderr") showStderr = std::string(argv[i + 1]) == "1";
  }
  char pattern[] = "/tmp/orvu-bench-site-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path root = pattern;
  const fs::path one = root / "jobs-1", side = root / "jobs-default";

  std::printf("site: %d controllers, 10 %% loss each way, replies 2-30 ms late, some silent after the search\n",
              controllers);
  const Run first = BackupSite(controllers, one.string(), "1");
  std::printf("--jobs 1:       %7.2f s  status %d  %s\n", first.seconds, first.status, LastLine(first.err).c_str());
  const Run second = BackupSite(controllers, side.string(), jobs);
  std::printf("--jobs %-8s %7.2f s  status %d  %s\n", jobs.empty() ? "default" : jobs.c_str(), second.seconds,
              second.status, LastLine(second.err).c_str());
  if (showStderr) std::printf("---- --jobs 1:\n%s---- second run:\n%s----\n", first.err.c_str(), second.err.c_str());
  std::printf("ratio:          %7.2f  (goal: at least 8)\n", first.seconds / second.seconds);

  const std::vector<std::string> names = Names(one);
  bool same = names == Names(side) && first.status == second.status;
  for (const std::string& name : names)
    if (WithoutStamp(ReadBytes(one / name)) != WithoutStamp(ReadBytes(side / name))) {
      std::printf("differs: %s\n", name.c_str());
      same = false;
    }
  std::printf("files:          %zu, %s\n", names.size(), same ? "the same in both runs" : "NOT the same");
  fs::remove_all(root);
  return same ? 0 : 1;
}

// Frame traces read back as support reads them: orvuq46-cli --trace against orvusim --trace on
// loopback, each trace opened by tshark with the orvunet dissector. Skipped where tshark is
// not installed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "comm/crc32.h"
#include "comm/frames.h"
#include "comm/identity.h"
#include "comm/le.h"
#include "comm/pcap_writer.h"
#include "comm/trace_file.h"
#include "comm/udpdev.h"
#include "sim/scenario.h"
#include "tests/app/cli_fixture.h"
#include "tests/comm/pcap_read.h"

namespace orvu::test {
namespace {

namespace fs = std::filesystem;

const std::string kDissector = std::string(ORVU_SOURCE_DIR) + "/packaging/wireshark/orvunet.lua";

bool HaveTshark() { return std::system("command -v tshark >/dev/null 2>&1") == 0; }

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// What a shell command prints on stdout, and its exit status.
std::pair<std::string, int> Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {out, -1};
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, n);
  const int raw = pclose(pipe);
  return {out, WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

std::vector<std::string> Split(const std::string& line, char by) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, by)) parts.push_back(part);
  if (!line.empty() && line.back() == by) parts.emplace_back();
  return parts;
}

// One row of fields per packet of the trace, the device port decoded as orvunet, checksums
// checked.
std::vector<std::vector<std::string>> Tshark(const std::string& trace, uint16_t port,
                                             const std::vector<std::string>& fields) {
  std::string command = "tshark -X lua_script:" + Quoted(kDissector) +
                        " -o ip.check_checksum:TRUE -o udp.check_checksum:TRUE -d udp.port==" +
                        std::to_string(port) + ",orvunet -r " + Quoted(trace) + " -T fields -E separator=/t";
  for (const std::string& field : fields) command += " -e " + field;
  command += " 2>/dev/null";
  std::vector<std::vector<std::string>> rows;
  std::istringstream out(Capture(command).first);
  for (std::string line; std::getline(out, line);) {
    std::vector<std::string> row = Split(line, '\t');
    row.resize(fields.size());
    rows.push_back(std::move(row));
  }
  return rows;
}

const std::vector<std::string> kFields = {
    "ip.src", "udp.srcport", "ip.dst", "udp.dstport", "udp.payload", "ip.checksum.status", "udp.checksum.status",
    "orvunet.kind", "orvunet.cmd", "orvunet.reply", "orvunet.device", "orvunet.mode", "orvunet.seq",
    "orvunet.check", "_ws.expert.message"};
enum Column { kSrc, kSrcPort, kDst, kDstPort, kPayload, kIpCheck, kUdpCheck, kKind, kCmd, kReply, kDevice, kMode, kSeq, kCheck, kExpert };

// One datagram the simulator logged: "TIME recv|send FROM -> TO N B WHAT... HEX".
struct Logged {
  std::string src, srcPort, dst, dstPort, hex;
};

std::vector<Logged> SimLog(const std::string& path) {
  std::vector<Logged> logged;
  std::istringstream in(ReadBytes(path));
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> words = Split(line, ' ');
    if (words.size() < 8 || (words[1] != "recv" && words[1] != "send")) continue;
    const size_t from = words[2].rfind(':'), to = words[4].rfind(':');
    logged.push_back({words[2].substr(0, from), words[2].substr(from + 1), words[4].substr(0, to),
                      words[4].substr(to + 1), words.back()});
  }
  return logged;
}

bool Same(const Logged& logged, const std::vector<std::string>& row) {
  return logged.src == row[kSrc] && logged.srcPort == row[kSrcPort] && logged.dst == row[kDst] &&
         logged.dstPort == row[kDstPort] && logged.hex == row[kPayload];
}

std::vector<uint8_t> Bytes(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The fields every frame shows whatever its kind, from its own bytes: the device named as the
// tool names it, the sequence number of a secured frame, the check, which end answered, and
// the checksums of the headers.
void ExpectFieldsOfItsBytes(const std::vector<std::string>& row, size_t at) {
  const std::vector<uint8_t> frame = Bytes(row[kPayload]);
  ASSERT_GE(frame.size(), 12u) << at;
  EXPECT_EQ(row[kIpCheck], "1") << at;
  EXPECT_EQ(row[kUdpCheck], "1") << at;
  EXPECT_EQ(row[kExpert], "") << at;
  const uint32_t id = GetLe32(&frame[4]);
  EXPECT_EQ(row[kDevice], id == 0xFFFFFFFF ? "" : DevName(id)) << at;
  const bool secured = frame[3] == 'C';
  EXPECT_EQ(row[kSeq], secured ? std::to_string(GetLe16(&frame[8])) : "") << at;
  EXPECT_EQ(row[kCheck], secured ? "unchecked" : "good") << at;
  const bool reply = secured ? (frame[10] & 0x80) != 0 : frame.size() > 12;
  EXPECT_EQ(row[kReply], reply ? "1" : "0") << at;
  const bool status = !secured && frame[3] == 'O' && reply;
  EXPECT_EQ(row[kMode], status ? ModeName(ModeOf(frame[10])) : "") << at;
}

class TraceTshark : public testing::Test {
 protected:
  void SetUp() override {
    if (!HaveTshark()) GTEST_SKIP() << "tshark is not installed";
  }
  TempDir dir;
};

#ifdef ORVUSIM_PATH

// orvusim on 127.0.0.2, 127.0.0.3, ... with its datagram log and its trace.
class TracedSimulator {
 public:
  explicit TracedSimulator(const TempDir& dir, const std::string& tracePath = "") : dir_(dir) {
    const std::string trace = tracePath.empty() ? dir.File("sim.pcap") : tracePath;
    pid_ = fork();
    if (pid_ == 0) {
      const std::string out = dir.File("sim.out");
      freopen(out.c_str(), "w", stdout);
      freopen(dir.File("sim.err").c_str(), "w", stderr);
      const std::string log = dir.File("sim.log");
      execl(ORVUSIM_PATH, ORVUSIM_PATH, "--bind-port", "0", "--no-broadcast", "--base", "127.0.0.2", "--log",
            log.c_str(), "--trace", trace.c_str(), "--builtin", "demo", static_cast<char*>(nullptr));
      _exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (port == 0 && std::chrono::steady_clock::now() < until) {
      const std::string out = ReadBytes(dir.File("sim.out"));
      const size_t at = out.find("devices on port ");
      if (at != std::string::npos && out.find(';', at) != std::string::npos) port = uint16_t(std::stoi(out.substr(at + 16)));
      else std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~TracedSimulator() { Stop(); }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  // orvuq46-cli with args, reaching the controller K46_01201 only; its exit status.
  int Cli(const std::string& args) const {
    const std::string command = Quoted(ORVU_CLI_PATH) + " --local 127.0.0.1:0 --device-port " + std::to_string(port) +
                                " --broadcast-to 127.0.0.2 " + args + " >>" + Quoted(dir_.File("cli.out")) + " 2>&1";
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }

  uint16_t port = 0;

 private:
  const TempDir& dir_;
  pid_t pid_ = -1;
};

// A backup, then a restore of one changed pulse: the whole session (discovery, status, session
// opening, device list, passages, write, read back, session close) is in both traces exactly
// as the simulator logged it, and tshark names every frame.
TEST_F(TraceTshark, EveryFrameTheSimulatorLoggedIsInBothTracesWithItsFields) {
  TracedSimulator sim(dir);
  ASSERT_NE(sim.port, 0) << ReadBytes(dir.File("sim.err"));
  const std::string backup = dir.File("backup.json"), t1 = dir.File("backup.pcap"), t2 = dir.File("restore.pcap");
  ASSERT_EQ(sim.Cli("--trace " + Quoted(t1) + " backup K46_01201 -o " + Quoted(backup)), 0) << ReadBytes(dir.File("cli.out"));
  nlohmann::json file = nlohmann::json::parse(ReadBytes(backup));
  file["passages"][0]["params"][4] = 12;
  file["passages"][0]["pulse"] = 12;
  file["passages"][0]["pulseText"] = "6";
  { std::ofstream(backup) << file.dump(2); }
  ASSERT_EQ(sim.Cli("restore K46_01201 " + Quoted(backup) + " --trace=" + Quoted(t2)), 0) << ReadBytes(dir.File("cli.out"));
  sim.Stop();

  const std::vector<Logged> logged = SimLog(dir.File("sim.log"));
  const auto simRows = Tshark(dir.File("sim.pcap"), sim.port, kFields);
  ASSERT_EQ(simRows.size(), logged.size());
  for (size_t i = 0; i < logged.size(); ++i) EXPECT_TRUE(Same(logged[i], simRows[i])) << i << " " << logged[i].hex;

  // The tool's traces, one run after the other: towards each device, the same datagrams in the
  // same order (a broadcast's copies are recorded together, so the directions interleave
  // otherwise than in the simulator's log).
  auto cliRows = Tshark(t1, sim.port, kFields);
  const auto restoreRows = Tshark(t2, sim.port, kFields);
  const size_t backupCount = cliRows.size();
  cliRows.insert(cliRows.end(), restoreRows.begin(), restoreRows.end());
  std::map<std::string, std::vector<std::string>> byDevice, loggedByDevice;
  for (const auto& row : cliRows) byDevice[row[kSrc] == "127.0.0.1" ? row[kDst] : row[kSrc]].push_back(row[kPayload] + row[kSrcPort] + row[kDstPort]);
  for (const Logged& l : logged) loggedByDevice[l.src == "127.0.0.1" ? l.dst : l.src].push_back(l.hex + l.srcPort + l.dstPort);
  EXPECT_EQ(byDevice, loggedByDevice);
  ASSERT_EQ(cliRows.size(), logged.size());

  for (size_t i = 0; i < cliRows.size(); ++i) ExpectFieldsOfItsBytes(cliRows[i], i);
  // Kind, command and direction of the restore, frame by frame.
  const std::vector<std::string> session = {
      "discovery  0", "discovery  1",                  // Search
      "plain O 0", "plain O 1", "plain O 0", "plain O 1",  // the chosen controller's status, NeedSession's
      "plain K 0", "plain K 1",                        // OpenSession
      "secured D 0", "secured D 1", "secured C 0", "secured C 1",  // ReadCfg
      "plain O 0", "plain O 1", "secured c 0", "secured c 1",      // WriteCfg
      "plain O 0", "plain O 1", "plain O 0", "plain O 1",          // read back
      "secured D 0", "secured D 1", "secured C 0", "secured C 1",
      "plain O 0", "plain O 1", "secured s 0", "secured s 1"};     // CloseSession
  ASSERT_EQ(restoreRows.size(), session.size());
  for (size_t i = 0; i < session.size(); ++i) {
    const auto& row = cliRows[backupCount + i];
    EXPECT_EQ(row[kKind] + " " + row[kCmd] + " " + row[kReply], session[i]) << i;
  }
}

// A trace orvusim cannot create is one line, and the devices are served all the same.
TEST(OrvusimTrace, AFileThatCannotBeCreatedIsOneLineAndTheDevicesAreServed) {
  TempDir dir;
  TracedSimulator sim(dir, dir.File("missing/sim.pcap"));
  ASSERT_NE(sim.port, 0) << ReadBytes(dir.File("sim.err"));
  EXPECT_EQ(sim.Cli("discover"), 0);
  sim.Stop();
  EXPECT_EQ(ReadBytes(dir.File("sim.err")), "orvusim: cannot write the trace " + dir.File("missing/sim.pcap") +
                                                ": No such file or directory; serving without it\n");
  EXPECT_EQ(ReadBytes(dir.File("cli.out")), " K46_01201,  127.0.0.2,  Serwis\n");
}

#endif  // ORVUSIM_PATH

// A trace cut by a crash in the middle of a record is read up to its last whole record.
TEST_F(TraceTshark, ATraceCutInARecordIsReadUpToIt) {
  const std::string path = dir.File("cut.pcap");
  {
    TraceFile trace;
    trace.Start(path);
    const auto discovery = PlainRequest('O', kEveryDevice);
    for (int i = 0; i < 5; ++i) trace.Record({0x7F000001, kUdpPort, 0x7F000002, kUdpPort}, discovery.data(), discovery.size());
  }
  const size_t record = kPcapRecordHeaderSize + kIpv4HeaderSize + kUdpHeaderSize + kPlainRequestSize;
  // In the fourth record's data, then in its header (each cut shortens the file).
  for (size_t cut : {kPcapFileHeaderSize + 3 * record + kPcapRecordHeaderSize + 30, kPcapFileHeaderSize + 3 * record + 7}) {
    fs::resize_file(path, cut);
    const auto rows = Tshark(path, kUdpPort, kFields);
    ASSERT_EQ(rows.size(), 3u) << cut;
    for (const auto& row : rows) EXPECT_EQ(row[kKind], "discovery");
  }
}

// Every input of the fuzzers, as a datagram of its own, as a plain and a secured reply and
// request of every command around it: decoded, or marked malformed, never a dissector error.
TEST_F(TraceTshark, FuzzCorporaDecodeWithoutALuaError) {
  const std::string path = dir.File("fuzz.pcap");
  size_t datagrams = 0;
  {
    TraceFile trace;
    trace.Start(path);
    auto record = [&](const std::vector<uint8_t>& bytes) {
      trace.Record({0x0A000001, kUdpPort, 0x0A000002, kUdpPort}, bytes.data(), bytes.size());
      ++datagrams;
    };
    const uint32_t id = MakeIdentity(346, 125);
    for (const auto& entry : fs::recursive_directory_iterator(std::string(ORVU_SOURCE_DIR) + "/tests/fuzz/corpus")) {
      if (!entry.is_regular_file()) continue;
      const std::string text = ReadBytes(entry.path().string());
      const std::vector<uint8_t> body(text.begin(), text.end());
      record(body);
      for (uint8_t cmd : std::string("OKSsDCcFRx")) {
        for (bool reply : {false, true}) {
          std::vector<uint8_t> secured = SecuredRequest(id, cmd, body.data(), body.size());
          if (reply) secured[kSecuredCmdOffset] |= kReplyBit;
          record(secured);
          secured.resize(std::min<size_t>(secured.size(), 11 + body.size() / 2));  // cut short
          record(secured);
        }
        std::vector<uint8_t> plain(kPlainOverhead + body.size());
        PutLe32(&plain[0], PlainTag(cmd));
        PutLe32(&plain[4], id);
        std::copy(body.begin(), body.end(), plain.begin() + kPlainPayloadOffset);
        PutLe32(&plain[plain.size() - 4], Crc32(plain.data(), plain.size() - 4, kCrcInit));
        record(plain);
      }
    }
    // Every cut of a secured request's head, and runs of tag letters (not empty: Wireshark
    // hands an empty datagram to no dissector).
    const std::vector<uint8_t> head = SecuredRequest(id, 'D', nullptr, 0);
    for (size_t len = 1; len <= head.size(); ++len) {
      record(std::vector<uint8_t>(head.begin(), head.begin() + long(len)));
      record(std::vector<uint8_t>(len, 'M'));
    }
  }
  const auto rows = Tshark(path, kUdpPort, {"frame.protocols", "_ws.expert.message"});
  ASSERT_EQ(rows.size(), datagrams);
  size_t malformed = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_NE(rows[i][0].find("orvunet"), std::string::npos) << i;
    EXPECT_EQ(rows[i][1].find("Lua Error"), std::string::npos) << i << ": " << rows[i][1];
    malformed += rows[i][1].empty() ? 0 : 1;
  }
  EXPECT_GT(malformed, datagrams / 2);
}

// orvuq46-cli as the user runs it, on a simulated controller served in this process: a trace
// that cannot be written is one line, and the command's own work and status are untouched.
class CliTrace : public testing::Test {
 protected:
  void SetUp() override {
    server.AddDevice(SmallInstallation(1201, "127.0.0.2", 2));
    server.Start();
  }
  // launcher: a shell prefix run before the program (limits, ignored signals).
  std::pair<int, std::string> Show(const std::string& trace, const std::string& launcher = "") {
    const std::string command = "bash -c " +
                                Quoted(launcher + " exec \"" + std::string(ORVU_CLI_PATH) + "\" --trace \"" + trace +
                                       "\" show K46_01201 --local 127.0.0.1:0 --device-port " +
                                       std::to_string(server.Port()) + " --broadcast-to 127.0.0.2") +
                                " 2>" + Quoted(dir.File("err")) + " >" + Quoted(dir.File("out"));
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadBytes(dir.File("err"))};
  }
  ManualClock clock;
  SimUdpServer server{clock};
  TempDir dir;
};

TEST_F(CliTrace, AFileThatCannotBeCreatedIsOneLineAndTheCommandGoesOn) {
  const auto [status, err] = Show(dir.File("missing/t.pcap"));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "orvuq46-cli: cannot write the trace " + dir.File("missing/t.pcap") +
                     ": No such file or directory; the command goes on without it\n");
  EXPECT_EQ(ReadBytes(dir.File("out")).rfind("Kontroler: K46_01201\n", 0), 0u);
}

// A file size limit stands for a full disk: told once, the trace keeps its whole records.
TEST_F(CliTrace, ATraceThatStopsIsToldOnceAndKeepsWhatCameBefore) {
  const std::string trace = dir.File("t.pcap");
  const auto [status, err] = Show(trace, "trap \"\" XFSZ; ulimit -f 1;");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err, "orvuq46-cli: the trace " + trace +
                     " stopped: File too large; it holds what came before, and the command goes on\n");
  EXPECT_EQ(ReadBytes(dir.File("out")).rfind("Kontroler: K46_01201\n", 0), 0u);
  EXPECT_EQ(fs::file_size(trace), 1024u);
  if (!HaveTshark()) return;
  const TraceRead whole = ReadTrace(trace);
  EXPECT_GT(whole.packets.size(), 3u);
  EXPECT_EQ(Tshark(trace, server.Port(), {"orvunet.kind"}).size(), whole.packets.size());
}

}  // namespace
}  // namespace orvu::test

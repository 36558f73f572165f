// Signals sent to the built program at the moments a user's Ctrl-C, a kill or a closed pipe
// meet it, against orvusim on loopback whose replies come late enough to be caught between two
// requests. Each run is checked against the simulator's log (every session the program opened
// is closed; what was written) and against its folder (no stray file).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "tests/app/cli_fixture.h"

namespace orvu::test {
namespace {

#ifdef ORVUSIM_PATH

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr auto kPatience = std::chrono::seconds(30);  // only a hung program takes this long

// A program run in a child process, its output in files, ended or signalled by the test.
class Child {
 public:
  struct Ended {
    int status = -1;  // exit status, when it exited
    int signal = 0;   // the signal that ended it, when one did
  };

  // outputPipeClosed: stdout is a pipe whose reader has gone, as in "orvuq46-cli show X | true".
  Child(const std::vector<std::string>& args, const std::string& out, const std::string& err,
        bool outputPipeClosed = false) {
    int pipeEnds[2] = {-1, -1};
    if (outputPipeClosed && pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      const int outFd = outputPipeClosed ? pipeEnds[1] : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(outFd, 1);
      dup2(errFd, 2);
      if (outputPipeClosed) close(pipeEnds[0]);
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    if (outputPipeClosed) {
      close(pipeEnds[0]);
      close(pipeEnds[1]);
    }
  }
  ~Child() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  void Signal(int signal) const { kill(pid_, signal); }
  bool Running() {
    if (ended_) return false;
    int raw = 0;
    if (waitpid(pid_, &raw, WNOHANG) != pid_) return true;
    Record(raw);
    return false;
  }
  Ended Wait() {
    if (!ended_) {
      int raw = 0;
      waitpid(pid_, &raw, 0);
      Record(raw);
    }
    return result_;
  }

 private:
  void Record(int raw) {
    ended_ = true;
    if (WIFEXITED(raw)) result_.status = WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) result_.signal = WTERMSIG(raw);
  }
  pid_t pid_ = -1;
  bool ended_ = false;
  Ended result_;
};

// The small installation's controller (and a second one, serial 1202), each reply late.
Json SlowScenario(int controllers, int pulseTenths) {
  std::ifstream in(std::string(ORVU_SOURCE_DIR) + "/sim/scenarios/small.json");
  Json scenario = Json::parse(in);
  Json& device = scenario["devices"][0];
  device["passages"][0]["params"][4] = pulseTenths;
  device["faults"] = {{"delayReply", 1.0}, {"delayMs", 120}};
  for (int k = 1; k < controllers; ++k) {
    Json other = device;
    other["serial"] = 1201 + k;
    other["ip"] = "127.0.0." + std::to_string(2 + k);
    other["bus"][0]["serial"] = 1201 + k;
    scenario["devices"].push_back(other);
  }
  return scenario;
}

// orvusim serving a scenario on 127.0.0.2, 127.0.0.3, ... with its datagram log.
class Simulator {
 public:
  Simulator(const TempDir& dir, const Json& scenario)
      : log_(dir.File("sim.log")) {
    { std::ofstream(dir.File("scenario.json")) << scenario.dump(); }
    child_ = std::make_unique<Child>(
        std::vector<std::string>{ORVUSIM_PATH, "--bind-port", "0", "--no-broadcast", "--base", "127.0.0.2",
                                 "--log", log_, dir.File("scenario.json")},
        dir.File("sim.out"), dir.File("sim.err"));
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (port_.empty() && std::chrono::steady_clock::now() < until) {
      const std::string out = ReadBytes(dir.File("sim.out"));
      const size_t at = out.find("devices on port ");
      if (at != std::string::npos && out.find(';', at) != std::string::npos)
        port_ = out.substr(at + 16, out.find(';', at) - at - 16);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (port_.empty()) throw std::runtime_error("orvusim did not start: " + ReadBytes(dir.File("sim.err")));
  }
  ~Simulator() { Stop(); }
  // Ends orvusim: it logs a reply after sending it, so only then does the log hold the last
  // replies the tool may already have taken.
  void Stop() {
    if (!child_->Running()) return;
    child_->Signal(SIGTERM);
    child_->Wait();
  }

  std::vector<std::string> Lab(int controllers) const {
    std::vector<std::string> lab{"--local", "127.0.0.1:0", "--device-port", port_};
    for (int k = 0; k < controllers; ++k) {
      lab.push_back("--broadcast-to");
      lab.push_back("127.0.0." + std::to_string(2 + k));
    }
    return lab;
  }
  std::string Log() const { return ReadBytes(log_); }
  // Waits until the log holds count lines with every one of parts.
  bool WaitForLog(const std::vector<std::string>& parts, int count, Child& tool) const {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until && tool.Running()) {
      if (LinesWith(parts) >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return LinesWith(parts) >= count;
  }
  int LinesWith(const std::vector<std::string>& parts) const {
    std::istringstream lines(Log());
    int n = 0;
    for (std::string line; std::getline(lines, line);) {
      bool all = true;
      for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
      n += all;
    }
    return n;
  }
  // No session of the tool's left open at ip: every seed the device handed out was followed by
  // an acknowledged closing.
  bool SessionsClosed(const std::string& ip) const {
    std::istringstream lines(Log());
    bool open = false;
    for (std::string line; std::getline(lines, line);) {
      if (line.find(" send " + ip + ":") == std::string::npos) continue;
      if (line.find("plain 'K'") != std::string::npos) open = true;
      if (line.find("secured 's' reply") != std::string::npos) open = false;
    }
    return !open;
  }

 private:
  std::string log_;
  std::string port_;
  std::unique_ptr<Child> child_;
};

const std::vector<std::string> kFirstRead = {" recv ", "secured 'D'"};
const std::vector<std::string> kStatusQuery = {" recv ", "plain 'O'"};
const std::vector<std::string> kWriteAcknowledged = {" send ", "secured 'c' reply"};

class CliSignals : public testing::Test {
 protected:
  // A backup of the controller whose first passage has a longer pulse than the one served:
  // restoring it writes.
  static void SetUpTestSuite() {
    backupDir_ = new TempDir;
    TempDir simDir;
    Simulator sim(simDir, SlowScenario(1, 12));
    std::vector<std::string> args{ORVU_CLI_PATH, "backup", "K46_01201", "-o", backupDir_->File("k.json")};
    const std::vector<std::string> lab = sim.Lab(1);
    args.insert(args.end(), lab.begin(), lab.end());
    Child tool(args, simDir.File("out"), simDir.File("err"));
    ASSERT_EQ(tool.Wait().status, 0) << ReadBytes(simDir.File("err"));
  }
  static void TearDownTestSuite() { delete backupDir_; }
  static std::string BackupFile() { return backupDir_->File("k.json"); }

  static TempDir* backupDir_;
};
TempDir* CliSignals::backupDir_ = nullptr;

struct Moment {
  const char* what;
  std::vector<std::string> command;  // "OUT" stands for a file in a folder of its own
  int controllers;
  std::vector<std::string> trigger;  // the log line the signal follows
  int occurrence;                    // which such line
  int signal;                        // 0: none sent (the closed pipe sends its own)
  bool outputPipeClosed;
  int status;
  std::vector<std::string> said;    // on stderr
  bool written;                      // whether the controller received the passages
  std::vector<std::string> files;    // left in the output folder
};

TEST_F(CliSignals, EachStopClosesTheSessionSaysWhatIsKnownAndLeavesNoStrayFile) {
  const std::string restore = "restore";
  const Moment moments[] = {
      {"show, SIGTERM while reading", {"show", "K46_01201"}, 1, kFirstRead, 1, SIGTERM, false, 143,
       {"orvuq46-cli: interrupted\n"}, false, {}},
      {"show into a pipe nobody reads", {"show", "K46_01201"}, 1, {}, 0, 0, true, 141, {}, false, {}},
      {"report -o, SIGTERM before the session", {"report", "K46_01201", "-o", "OUT/r.txt"}, 1, kStatusQuery, 1,
       SIGTERM, false, 143, {"orvuq46-cli: interrupted\n"}, false, {}},
      {"backup -o, SIGINT while reading", {"backup", "K46_01201", "-o", "OUT/k.json"}, 1, kFirstRead, 1, SIGINT,
       false, 130, {"orvuq46-cli: interrupted\n"}, false, {}},
      {"restore, SIGINT before the session", {restore, "K46_01201", "BACKUP"}, 1, kStatusQuery, 1, SIGINT, false,
       130, {"orvuq46-cli: interrupted; nothing was written to K46_01201\n"}, false, {}},
      {"restore, SIGINT just after the write", {restore, "K46_01201", "BACKUP"}, 1, kWriteAcknowledged, 1, SIGINT,
       false, 130,
       {"interrupted after the write, before reading it back: the controller acknowledged it, unverified"}, true,
       {}},
      {"restore, SIGHUP during the read-back", {restore, "K46_01201", "BACKUP"}, 1, kFirstRead, 2, SIGHUP, false,
       129, {"interrupted after the write, before reading it back"}, true, {}},
      {"report --all --jobs 1, SIGINT during the last controller",
       {"report", "--all", "--jobs", "1", "--dir", "OUT", "--date", "2024-05-07"}, 2,
       {" recv ", "-> 127.0.0.3:", "secured 'D'"}, 1, SIGINT, false, 130,
       {"[1/2] K46_01201, 127.0.0.2: ", "[2/2] K46_01202, 127.0.0.3: interrupted\n",
        "orvuq46-cli: interrupted; 1 of 2 reports written in "},
       false, {"2024-05-07 K46_01201.txt"}},
      // Side by side, both are being read: each ends its request under way and closes its
      // session, and neither file is written.
      {"report --all, SIGINT while both are read", {"report", "--all", "--dir", "OUT", "--date", "2024-05-07"},
       2, {" recv ", "-> 127.0.0.3:", "secured 'D'"}, 1, SIGINT, false, 130,
       {"[1/2] K46_01201, 127.0.0.2: interrupted\n", "[2/2] K46_01202, 127.0.0.3: interrupted\n",
        "orvuq46-cli: interrupted; 0 of 2 reports written in "},
       false, {}},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.what);
    TempDir dir;
    fs::create_directory(dir.File("out"));
    Simulator sim(dir, SlowScenario(m.controllers, 10));
    std::vector<std::string> args{ORVU_CLI_PATH};
    for (const std::string& word : m.command) {
      std::string w = word;
      if (w.rfind("OUT", 0) == 0) w = dir.File("out") + w.substr(3);
      if (w == "BACKUP") w = BackupFile();
      args.push_back(w);
    }
    const std::vector<std::string> lab = sim.Lab(m.controllers);
    args.insert(args.end(), lab.begin(), lab.end());
    Child tool(args, dir.File("tool.out"), dir.File("tool.err"), m.outputPipeClosed);
    if (m.signal) {
      ASSERT_TRUE(sim.WaitForLog(m.trigger, m.occurrence, tool)) << sim.Log();
      tool.Signal(m.signal);
    }
    const Child::Ended ended = tool.Wait();
    const std::string err = ReadBytes(dir.File("tool.err"));
    EXPECT_EQ(ended.signal, 0);
    EXPECT_EQ(ended.status, m.status) << err;
    for (const std::string& words : m.said) EXPECT_NE(err.find(words), std::string::npos) << err;
    sim.Stop();
    EXPECT_TRUE(sim.SessionsClosed("127.0.0.2")) << sim.Log();
    EXPECT_TRUE(sim.SessionsClosed("127.0.0.3")) << sim.Log();
    EXPECT_EQ(sim.LinesWith({" recv ", "secured 'c'"}) > 0, m.written) << sim.Log();
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir.File("out"))) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, m.files);
  }
}

// The second request to end is the user's way out of waiting: the program ends at once. (Two
// SIGINTs sent at once may arrive as one; a SIGINT and a SIGTERM never do.)
TEST_F(CliSignals, ASecondInterruptEndsAtOnce) {
  TempDir dir;
  Simulator sim(dir, SlowScenario(1, 10));
  std::vector<std::string> args{ORVU_CLI_PATH, "show", "K46_01201"};
  const std::vector<std::string> lab = sim.Lab(1);
  args.insert(args.end(), lab.begin(), lab.end());
  Child tool(args, dir.File("tool.out"), dir.File("tool.err"));
  ASSERT_TRUE(sim.WaitForLog(kFirstRead, 1, tool)) << sim.Log();
  tool.Signal(SIGINT);
  tool.Signal(SIGTERM);
  EXPECT_EQ(tool.Wait().signal, SIGTERM);
}

#endif  // ORVUSIM_PATH

}  // namespace
}  // namespace orvu::test

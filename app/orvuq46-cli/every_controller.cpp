#include "app/orvuq46-cli/every_controller.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

#include "app/orvuq46-cli/cli_commands.h"
#include "app/orvuq46-cli/cli_text.h"
#include "app/orvuq46-cli/interrupt.h"
#include "app/orvuq46-cli/output_dir.h"
#include "comm/identity.h"
#include "comm/reply_router.h"
#include "model/replacing_file.h"

namespace orvu {
namespace {

int FirstFailure(int sofar, int code) { return sofar ? sofar : code; }

// Done with this controller: its session is freed now rather than at the end of the run, even
// when the run is stopping.
void CloseNow(UdpDev& dev) {
  const ClosingSessions closing;
  CloseSessionPatiently(dev);
}

// One controller of --all, with the file its place in the search's order gave it.
struct OneOfAll {
  UdpDev* dev;
  std::string path;
};

struct Outcome {
  int status = kExitOk;
  bool written = false;
};

// stderr shared by the controllers read side by side: each line, and each error text of
// several lines, goes out whole.
class ProgressLines {
 public:
  explicit ProgressLines(std::ostream& err) : err_(err) {}
  void Put(const std::string& text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    err_ << text;
    err_.flush();
  }
  Notes NotesTo() {
    return [this](const std::string& note) { Put("orvuq46-cli: " + Utf8(note) + '\n'); };
  }

 private:
  std::ostream& err_;
  std::mutex mutex_;
};

// The file is made ready first, so a path that cannot be written fails before its controller
// is bothered; then the controller is read, the file written, and the session closed. The
// progress line is told once the controller is done, with its place k among the n found.
Outcome WriteOneOfAll(size_t k, size_t n, const OneOfAll& one, CtrlConfig& cfg,
                      const ControllerFiles& files, ProgressLines& progress) {
  UdpDev& dev = *one.dev;
  const std::string place = "[" + std::to_string(k + 1) + "/" + std::to_string(n) + "] ";
  const std::string head = place + Utf8(DevName(dev.id)) + ", " + dev.IpText() + ": ";
  Outcome outcome;
  ReplacingFile file;
  try {
    file.Open(one.path);
  } catch (const std::system_error& e) {
    progress.Put(head + e.what() + '\n');
    outcome.status = kExitFile;
    return outcome;
  }
  try {
    ReadControllerPatiently(dev, cfg, progress.NotesTo());
    // Its own frame: a file's failure is no network failure.
    std::string said = one.path;
    try {
      file.Commit(files.bytes(dev, cfg));
      outcome.written = true;
    } catch (const std::system_error& e) {
      said = e.what();
      outcome.status = kExitFile;
    }
    progress.Put(head + said + '\n');
  } catch (const Abandoned&) {
    progress.Put(head + "interrupted\n");
  } catch (const UErr& e) {
    progress.Put(place + Utf8(ErrText(e)));
    outcome.status = ExitStatusOf(e);
  } catch (const std::system_error& e) {
    progress.Put(head + e.what() + '\n');
    outcome.status = kExitNetwork;
  }
  CloseNow(dev);
  return outcome;
}

// While it lives, each controller talks through its own lane of router; afterwards through
// the plain endpoint again, which closes what is left at the end of the run.
class Lanes {
 public:
  Lanes(const std::vector<OneOfAll>& controllers, ReplyRouter& router, Endpoint& plain)
      : controllers_(controllers), plain_(plain) {
    for (const OneOfAll& one : controllers_) one.dev->endpoint = &router.Lane(one.dev->id);
  }
  ~Lanes() {
    for (const OneOfAll& one : controllers_) one.dev->endpoint = &plain_;
  }
  Lanes(const Lanes&) = delete;
  Lanes& operator=(const Lanes&) = delete;

 private:
  const std::vector<OneOfAll>& controllers_;
  Endpoint& plain_;
};

// Up to threads controllers at a time, each taken in the search's order by the next free
// thread, each thread with a configuration of its own. After a signal no thread takes another
// controller; those being read end as one read alone ends (the request under way answered or
// timed out, the session closed).
void WriteSideBySide(const std::vector<OneOfAll>& controllers, size_t threads, Endpoint& plain,
                     const std::function<void(size_t, CtrlConfig&)>& writeOne) {
  ReplyRouter router(plain);
  const Lanes lanes(controllers, router, plain);
  std::atomic<size_t> next{0};
  std::mutex faultMutex;
  std::exception_ptr fault;  // what no controller's frame catches: a fault of this program
  const auto work = [&] {
    try {
      const auto cfg = std::make_unique<CtrlConfig>();
      for (;;) {
        if (StopRequested()) return;
        const size_t k = next++;
        if (k >= controllers.size()) return;
        writeOne(k, *cfg);
      }
    } catch (...) {
      const std::lock_guard<std::mutex> lock(faultMutex);
      if (!fault) fault = std::current_exception();
      next = controllers.size();
    }
  };
  std::vector<std::thread> workers;
  try {
    for (size_t t = 0; t < threads; ++t) workers.emplace_back(work);
  } catch (const std::system_error&) {
    // The system gives no more threads: those it gave share the controllers.
  }
  if (workers.empty()) work();
  for (std::thread& worker : workers) worker.join();
  if (fault) std::rethrow_exception(fault);
}

}  // namespace

int WriteForOneController(const CliRequest& request, CliLan& lan, std::ostream& err,
                          const ControllerFiles& files) {
  ReplacingFile file;
  try {
    file.Open(request.output);
  } catch (const std::system_error& e) {
    err << "orvuq46-cli: " << e.what() << '\n';
    return kExitFile;
  }
  int status = kExitOk;
  UdpDev* dev = ChooseAndRead(request, lan, err, status);
  if (!dev) return status;
  try {
    file.Commit(files.bytes(*dev, lan.Cfg()));
  } catch (const std::system_error& e) {
    err << "orvuq46-cli: " << e.what() << '\n';
    return kExitFile;
  }
  return kExitOk;
}

int WriteForEveryController(const CliRequest& request, CliLan& lan, std::ostream& err,
                            const ControllerFiles& files) {
  if (const std::string reason = PrepareOutputDir(request.dir); !reason.empty()) {
    err << "orvuq46-cli: cannot write into " << request.dir << ": " << reason << '\n';
    return kExitFile;
  }
  UdpDevSet& set = lan.Set();
  SearchUntilStable(set);
  std::vector<OneOfAll> controllers;
  std::set<std::string> namesUsed;
  for (int i = 0; i < set.count; ++i) {
    UdpDev& dev = set.dev[i];
    if (!IsController(dev.id)) continue;
    std::string name = files.name(dev);
    // Two controllers whose identities differ only in the suffix bits share a name; the
    // second in the search's order gets its address, whichever is read first.
    if (!namesUsed.insert(name).second) name += " " + dev.IpText();
    controllers.push_back({&dev, JoinPath(request.dir, name + files.extension)});
  }
  if (controllers.empty()) {
    err << "orvuq46-cli: no controller answered the search\n";
    return ErrNumber(ErrCode::kNoAnswer);
  }

  const size_t n = controllers.size();
  ProgressLines progress(err);
  std::vector<Outcome> outcomes(n);
  const auto writeOne = [&](size_t k, CtrlConfig& cfg) {
    outcomes[k] = WriteOneOfAll(k, n, controllers[k], cfg, files, progress);
  };
  const size_t threads = std::min(static_cast<size_t>(request.jobs), n);
  if (threads <= 1) {
    for (size_t k = 0; k < n && !StopRequested(); ++k) writeOne(k, lan.Cfg());
  } else {
    WriteSideBySide(controllers, threads, lan.Link(), writeOne);
  }

  // As one controller after the other would have ended: the first failure in the search's
  // order is the status, whichever controller failed first.
  int failure = kExitOk;
  size_t written = 0;
  for (const Outcome& outcome : outcomes) {
    failure = FirstFailure(failure, outcome.status);
    written += outcome.written;
  }
  if (StopRequested()) {
    err << "orvuq46-cli: interrupted; " << written << " of " << n << " " << files.noun << " written in "
        << request.dir << '\n';
    return StopStatus();
  }
  err << "orvuq46-cli: " << written << " of " << n << " " << files.noun << " written in " << request.dir
      << '\n';
  return failure;
}

}  // namespace orvu

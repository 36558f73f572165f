#include "app/orvuq46-cli/every_controller.h"

#include <set>
#include <system_error>

#include "app/orvuq46-cli/cli_commands.h"
#include "app/orvuq46-cli/cli_text.h"
#include "app/orvuq46-cli/interrupt.h"
#include "app/orvuq46-cli/output_dir.h"
#include "comm/identity.h"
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
  std::vector<UdpDev*> controllers;
  for (int i = 0; i < set.count; ++i)
    if (IsController(set.dev[i].id)) controllers.push_back(&set.dev[i]);
  if (controllers.empty()) {
    err << "orvuq46-cli: no controller answered the search\n";
    return ErrNumber(ErrCode::kNoAnswer);
  }

  int failure = kExitOk;
  size_t written = 0;
  std::set<std::string> namesUsed;
  for (size_t k = 0; k < controllers.size() && !StopRequested(); ++k) {
    UdpDev& dev = *controllers[k];
    const std::string head = "[" + std::to_string(k + 1) + "/" + std::to_string(controllers.size()) + "] " +
                             Utf8(DevName(dev.id)) + ", " + dev.IpText() + ": ";
    std::string name = files.name(dev);
    // Two controllers whose identities differ only in the suffix bits share a name; the
    // second must not overwrite the first one's file.
    if (!namesUsed.insert(name).second) name += " " + dev.IpText();
    const std::string path = JoinPath(request.dir, name + files.extension);
    ReplacingFile file;
    try {
      file.Open(path);
    } catch (const std::system_error& e) {
      err << head << e.what() << '\n';
      failure = FirstFailure(failure, kExitFile);
      continue;
    }
    try {
      ReadControllerPatiently(dev, lan.Cfg(), NotesTo(err));
      // Its own frame: a file's failure is no network failure.
      std::string outcome = path;
      try {
        file.Commit(files.bytes(dev, lan.Cfg()));
        ++written;
      } catch (const std::system_error& e) {
        outcome = e.what();
        failure = FirstFailure(failure, kExitFile);
      }
      err << head << outcome << '\n';
    } catch (const Abandoned&) {
      err << head << "interrupted\n";
    } catch (const UErr& e) {
      err << "[" << k + 1 << "/" << controllers.size() << "] ";
      Put(err, ErrText(e));
      failure = FirstFailure(failure, ExitStatusOf(e));
    } catch (const std::system_error& e) {
      err << head << e.what() << '\n';
      failure = FirstFailure(failure, kExitNetwork);
    }
    CloseNow(dev);
  }
  if (StopRequested()) {
    err << "orvuq46-cli: interrupted; " << written << " of " << controllers.size() << " " << files.noun
        << " written in " << request.dir << '\n';
    return StopStatus();
  }
  err << "orvuq46-cli: " << written << " of " << controllers.size() << " " << files.noun << " written in "
      << request.dir << '\n';
  return failure;
}

}  // namespace orvu

// RunCli: the error frame around one command, as the window's handlers have theirs.
#include "app/orvuq46-cli/cli.h"

#include <exception>

#include "app/orvuq46-cli/cli_commands.h"
#include "app/orvuq46-cli/cli_text.h"
#include "app/orvuq46-cli/endpoint_options.h"
#include "app/orvuq46-cli/interrupt.h"

namespace orvu {
namespace {

int RunCommand(const CliRequest& request, CliLan& lan, std::ostream& out, std::ostream& err) {
  switch (request.command) {
    case CliCommand::kDiscover: return RunDiscover(request, lan, out, err);
    case CliCommand::kShow: return RunShow(request, lan, out, err);
    case CliCommand::kReport:
      return request.all ? RunReportAll(request, lan, out, err) : RunReport(request, lan, out, err);
    case CliCommand::kBackup:
      return request.all ? RunBackupAll(request, lan, out, err) : RunBackup(request, lan, out, err);
    case CliCommand::kRestore: return RunRestore(request, lan, out, err);
    case CliCommand::kDiff: return RunDiff(request, lan, out, err);
    case CliCommand::kNone: break;
  }
  return kExitUsage;
}

}  // namespace

int ExitStatusOf(ErrCode code) {
  const int32_t number = ErrNumber(code);
  return number >= 1 && number <= 9 ? number : ErrNumber(ErrCode::kNoAnswer);
}

int ExitStatusOf(const UErr& err) { return ExitStatusOf(err.code); }

int RunCli(const std::vector<std::string>& args, Endpoint& endpoint, std::ostream& out,
           std::ostream& err) {
  CliRequest request;
  try {
    request = ParseCliArgs(args);
  } catch (const UsageError& e) {
    err << "orvuq46-cli: " << e.what() << '\n' << HelpHint(e.command);
    return kExitUsage;
  }
  if (request.help) {
    out << HelpText(request.command);
    return kExitOk;
  }

  CliLan lan(endpoint);  // its sessions close through the endpoint, which outlives it
  int status = kExitOk;
  try {
    status = RunCommand(request, lan, out, err);
  } catch (const Abandoned&) {
    err << "orvuq46-cli: interrupted\n";
    status = StopStatus();
  } catch (const UErr& e) {
    Put(err, ErrText(e));  // e.dev points into lan's set, still alive here
    status = ExitStatusOf(e);
  } catch (const std::exception& e) {  // a socket's std::system_error among them
    err << "orvuq46-cli: " << CommFailureLine(e, kUdpPort) << '\n';
    status = kExitNetwork;
  }
  out.flush();
  // A signal that came while the command ran (during its last transaction, or the output's
  // reader gone) is the status, whatever the command achieved, as a shell expects of a stopped
  // program. A command that said what the stop cost returns the status itself.
  if (StopRequested() && status != StopStatus()) {
    err << "orvuq46-cli: interrupted\n";
    status = StopStatus();
  }
  return status;
}

}  // namespace orvu

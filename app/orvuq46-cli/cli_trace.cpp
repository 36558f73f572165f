/*
 * Tells trace failures on err as single lines, so a trace that breaks or never starts leaves the
 * command running.
 */
#include "app/orvuq46-cli/cli_trace.h"

namespace orvu {

TraceFile::Tell TraceFailureTeller(std::ostream& err) {
  return [&err](const std::string& path, const std::error_code& error) {
    err << "orvuq46-cli: the trace " << path << " stopped: " << error.message()
        << "; it holds what came before, and the command goes on\n";
  };
}

void StartTrace(TraceFile& trace, const std::string& path, std::ostream& err) {
  // A system_error from Start is caught here and the command runs on untraced.
  try {
    trace.Start(path);
  } catch (const std::system_error& e) {
    err << "orvuq46-cli: cannot write the trace " << path << ": " << e.code().message()
        << "; the command goes on without it\n";
  }
}

}  // namespace orvu

// The buttons' and the tick's communication sequences, run by the worker. Each reads like the
// handler it serves; what the handler showed is recorded in the job's outcome instead.
#include "ui/comm_jobs.h"

#include "ui/job_run.h"

namespace orvu {

// The trace's failure callback stores the path, started=true, the cause mapped from the error code
// and the system message in traceFailure, which the job's outcome then reports. The lambda
// captures this, so the state is tied to its address.
CommState::CommState(EndpointFactory make)
    : trace([this](const std::string& path, const std::error_code& error) {
        traceFailure = TraceFailure{path, true, FileFailureCause(error.value()), error.message()};
      }),
      makeEndpoint(std::move(make)) {
  // cfg starts out emptied, before any job reads it.
  Clear(cfg);
}

// Each job builds a JobRun over the shared state, runs its step and turns the run into an outcome
// with Finish. The tick jobs use FinishTick instead.
LanOutcome SearchJob(CommState& state, FailureOrigin origin) {
  JobRun run(state);
  run.Search(origin);
  return run.Finish();
}

LanOutcome SelectJob(CommState& state, int row) {
  JobRun run(state);
  run.SelectController(row);
  return run.Finish();
}

TickOutcome TickJob(CommState& state) {
  JobRun run(state);
  run.Tick();
  return run.FinishTick();
}

TickOutcome DelLostJob(CommState& state) {
  JobRun run(state);
  run.DelLost();
  return run.FinishTick();
}

LanOutcome ReplaceJob(CommState& state, int pair, const std::string& shownText, bool listFirst) {
  JobRun run(state);
  run.Replace(pair, shownText, listFirst);
  return run.Finish();
}

WriteOutcome WriteJob(CommState& state, const CtrlConfig& cfg, uint32_t controllerId) {
  JobRun run(state);
  const bool acknowledged = run.Write(cfg, controllerId);
  WriteOutcome outcome{run.Finish(), std::nullopt};
  // acknowledged holds a copy of cfg only when Write reported acknowledgement. Otherwise it stays
  // nullopt.
  if (acknowledged) outcome.acknowledged = cfg;
  return outcome;
}

LanOutcome TraceJob(CommState& state, const std::optional<std::string>& path) {
  JobRun run(state);
  run.Trace(path);
  return run.Finish();
}

PageOutcome WwwJob(CommState& state) {
  JobRun run(state);
  std::string url = run.Www();
  // The url Www returned is paired with the outcome of the same run.
  return PageOutcome{run.Finish(), std::move(url)};
}

}  // namespace orvu

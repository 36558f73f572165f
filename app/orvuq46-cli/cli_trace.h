// --trace FILE: every datagram of the run recorded in a pcap file. A trace that cannot be
// written is told in one line and the command goes on without it.
#pragma once
#include <ostream>
#include <string>

#include "comm/trace_file.h"

namespace orvu {

// What the trace tells err when a record cannot be written (once; the trace stops there).
TraceFile::Tell TraceFailureTeller(std::ostream& err);
// Starts trace on path; a file that cannot be created is told on err, and no trace runs.
void StartTrace(TraceFile& trace, const std::string& path, std::ostream& err);

}  // namespace orvu

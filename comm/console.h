// The console of a command-line program: on Windows switched to UTF-8, the text every program
// here writes, and to bytes as written (no LF -> CR LF), so that its output is the same bytes
// as on Linux. Nothing to do on POSIX.
#pragma once

namespace orvu {

void PrepareConsole();

}  // namespace orvu

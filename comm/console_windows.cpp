/*
 * Sets the console's input and output code pages to UTF-8 and puts stdout and stderr in binary
 * mode, so newlines pass through untranslated.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "comm/console.h"

namespace orvu {

void PrepareConsole() {
  SetConsoleOutputCP(CP_UTF8);
  SetConsoleCP(CP_UTF8);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

}  // namespace orvu

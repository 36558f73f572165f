#include "comm/console.h"

namespace orvu {

void PrepareConsole() {}

}  // namespace orvu

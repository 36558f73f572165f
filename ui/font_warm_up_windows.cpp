#include "ui/font_warm_up.h"

namespace orvu {

// Windows' fonts need no set-up of this kind: nothing to start early.
FontConfigWarmUp::FontConfigWarmUp() = default;

void FontConfigWarmUp::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace orvu

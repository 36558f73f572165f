// What both systems' stop requests share (interrupt_posix.cpp, interrupt_windows.cpp).
#include "app/orvuq46-cli/interrupt.h"

namespace orvu {
namespace {

int closingDepth = 0;  // the run's own thread only

}  // namespace

ClosingSessions::ClosingSessions() { ++closingDepth; }
ClosingSessions::~ClosingSessions() { --closingDepth; }

bool RequestsStopped() { return StopRequested() && closingDepth == 0; }

}  // namespace orvu

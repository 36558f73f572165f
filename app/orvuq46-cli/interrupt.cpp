// What both systems' stop requests share (interrupt_posix.cpp, interrupt_windows.cpp).
#include "app/orvuq46-cli/interrupt.h"

namespace orvu {
namespace {

// Per thread: a thread closing its controller's session lets only its own requests go out.
thread_local int closingDepth = 0;

}  // namespace

ClosingSessions::ClosingSessions() { ++closingDepth; }
ClosingSessions::~ClosingSessions() { --closingDepth; }

bool RequestsStopped() { return StopRequested() && closingDepth == 0; }

}  // namespace orvu

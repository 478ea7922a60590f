// Dispatching the calling thread's pending window messages.
#pragma once

namespace plat {

// Removes, translates and dispatches every message waiting in the calling
// thread's queue, quit requests included. Nothing to do on Linux.
void PumpMessages();

}  // namespace plat

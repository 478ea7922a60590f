// A program's requests to stop (Ctrl+C; on Linux also SIGINT and SIGTERM, as
// a service manager sends; on Windows also Ctrl+Break, closing the console,
// and the service manager's stop, service.h), taken as requests instead of ending
// the program at once: a program that watches the reader finishes the card
// call it is in and leaves with its own exit status.
#pragma once

#include <chrono>

namespace plat {

// From now on a stop request ends nothing: WaitForStopRequest tells of it.
// Call it before any thread starts: on Linux the signals are then held in
// every thread of the process and taken only by the wait.
void CatchStopRequests();

// Waits up to time; true once a stop has been requested (and from then on).
bool WaitForStopRequest(std::chrono::milliseconds time);

// Asks this process to stop, as the requests above do. After CatchStopRequests.
void RequestStop();

}  // namespace plat

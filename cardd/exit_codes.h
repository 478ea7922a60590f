// How cardd ends: its exit status in a console, and the service-specific exit
// code that the Windows service manager records when the service stops
// (dwWin32ExitCode ERROR_SERVICE_SPECIFIC_ERROR, dwServiceSpecificExitCode
// one of these). 0 is a clean stop.
#pragma once

namespace cardd {

enum ExitCode : int {
  kExitStopped = 0,
  kExitConfiguration = 1,  // [cardd_config] unusable: the key is named in the log
  kExitUsage = 2,          // unknown option, or --service without a service manager
  kExitCardLibrary = 3,    // the card library did not load
  kExitListen = 4,         // the port could not be bound (in use: another instance?)
};

}  // namespace cardd

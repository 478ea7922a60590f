// A program run by the system's service manager (Windows). Linux has none of
// its own here: systemd runs a program in the foreground, as a console does.
#pragma once

#include <functional>
#include <string>

namespace plat {

// Runs body as the service `name` for the service manager that started this
// program, and returns once the manager has been told it stopped. The manager
// hears "start pending" before body runs, "running" when body calls
// ReportServiceRunning, "stop pending" when it asks the service to stop or the
// system shuts down (which becomes a stop request, stop_request.h), and
// "stopped" with body's result when body returns: 0 for a clean stop, any
// other value as the service's own exit code. Call CatchStopRequests first.
// False, with the reason, when no service manager started the program (and
// always on Linux).
bool RunAsService(const char* name, const std::function<int()>& body, std::string* error);

// From body: the service serves now, and takes stop and shutdown requests.
void ReportServiceRunning();

// The folder for a service's own files: ...\ProgramData\<name> on Windows;
// empty when it cannot be told (and on Linux).
std::string ServiceDataFolder(const char* name);

enum class ServiceEvent { Information, Failure };

// One line in the system's event log under the source `source` (the
// Application log on Windows; nothing on Linux). Best effort: a log that
// cannot be written is left alone.
void RecordServiceEvent(const char* source, ServiceEvent kind, const std::string& text);

}  // namespace plat

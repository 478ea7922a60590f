#include "service.h"

#include <windows.h>
#include <shlobj.h>

#include <mutex>

#include "stop_request.h"

namespace plat {
namespace {

// How long the manager is told to wait for the next report.
constexpr DWORD kStartWaitHintMs = 10000;
constexpr DWORD kStopWaitHintMs = 2000;

// The dispatcher calls ServiceMain on a thread of its own and the control
// handler on the program's main thread: both report, one at a time.
struct ServiceState {
  std::mutex mutex;
  SERVICE_STATUS_HANDLE handle = nullptr;
  SERVICE_STATUS status{};
  const std::function<int()>* body = nullptr;
  std::string name;
};

ServiceState& State() {
  static ServiceState* state = new ServiceState;  // left to the system at process end
  return *state;
}

void Report(DWORD state, int exitCode) {
  ServiceState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.handle == nullptr) return;
  // Once stopping, only "stopped" follows.
  if (s.status.dwCurrentState == SERVICE_STOP_PENDING && state == SERVICE_RUNNING) return;
  const bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
  s.status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  s.status.dwCurrentState = state;
  s.status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  s.status.dwWin32ExitCode = exitCode == 0 ? NO_ERROR : ERROR_SERVICE_SPECIFIC_ERROR;
  s.status.dwServiceSpecificExitCode = static_cast<DWORD>(exitCode);
  s.status.dwCheckPoint = pending ? s.status.dwCheckPoint + 1 : 0;
  s.status.dwWaitHint = state == SERVICE_START_PENDING ? kStartWaitHintMs : pending ? kStopWaitHintMs : 0;
  SetServiceStatus(s.handle, &s.status);
}

DWORD WINAPI OnControl(DWORD control, DWORD, void*, void*) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
      Report(SERVICE_STOP_PENDING, 0);
      RequestStop();
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void WINAPI ServiceMain(DWORD, LPSTR*) {
  ServiceState& s = State();
  SERVICE_STATUS_HANDLE handle = RegisterServiceCtrlHandlerExA(s.name.c_str(), OnControl, nullptr);
  if (handle == nullptr) return;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.handle = handle;
  }
  Report(SERVICE_START_PENDING, 0);
  const int result = (*s.body)();
  Report(SERVICE_STOPPED, result);
}

}  // namespace

bool RunAsService(const char* name, const std::function<int()>& body, std::string* error) {
  ServiceState& s = State();
  s.name = name;
  s.body = &body;
  SERVICE_TABLE_ENTRYA table[] = {{const_cast<char*>(s.name.c_str()), ServiceMain}, {nullptr, nullptr}};
  if (StartServiceCtrlDispatcherA(table)) return true;
  const DWORD failure = GetLastError();
  if (failure == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) {
    *error = "--service is for the service manager, which did not start this program; "
             "in a console run cardd [--config FILE]";
  } else {
    *error = "the service manager refused the service (error " + std::to_string(failure) + ")";
  }
  return false;
}

void ReportServiceRunning() { Report(SERVICE_RUNNING, 0); }

std::string ServiceDataFolder(const char* name) {
  char folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder))) return std::string();
  return std::string(folder) + "\\" + name;
}

void RecordServiceEvent(const char* source, ServiceEvent kind, const std::string& text) {
  HANDLE log = RegisterEventSourceA(nullptr, source);
  if (log == nullptr) return;
  const char* strings[] = {text.c_str()};
  ReportEventA(log, kind == ServiceEvent::Failure ? EVENTLOG_ERROR_TYPE : EVENTLOG_INFORMATION_TYPE, 0,
               kind == ServiceEvent::Failure ? 2 : 1, nullptr, 1, 0, strings, nullptr);
  DeregisterEventSource(log);
}

}  // namespace plat

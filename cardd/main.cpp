// The loopback card service: web pages of the configured origins read the
// citizen card through the card library with one fetch.
//   cardd [--config FILE]    in the foreground, one log line per request on the
//                            standard error stream, until interrupted (Ctrl+C,
//                            SIGTERM; on Windows also Ctrl+Break, console closed)
//   cardd --service          as the Windows service CitizenCardService, started
//                            by the service manager; its log in
//                            %ProgramData%\CitizenCard\cardd.log
#include <cstdio>
#include <cstring>
#include <string>

#include "config_file.h"
#include "exit_codes.h"
#include "log_file.h"
#include "request_log.h"
#include "serve.h"
#include "service.h"
#include "service_config.h"
#include "stop_request.h"

namespace {

constexpr char kServiceName[] = "CitizenCardService";
constexpr char kDataFolderName[] = "CitizenCard";
constexpr char kLogFileName[] = "cardd.log";

int Usage(FILE* out, int status) {
  std::fprintf(out,
               "usage: cardd [--config FILE]\n"
               "       cardd --service [--config FILE]   (run by the Windows service manager)\n"
               "Serves the card on http://127.0.0.1:<port>/v1/card to the web origins listed in\n"
               "section [%s] of FILE (default: .\\%s, else the one in the Windows directory).\n",
               cardd::kConfigSection, common::kConfigFileBaseName);
  return status;
}

// Under the service manager: the log in a file of the service's own, and a
// line in the system's event log when it starts serving, stops or fails.
int RunService(const std::string& configPath) {
  const std::string folder = plat::ServiceDataFolder(kDataFolderName);
  cardd::LogFile file(folder + "\\" + kLogFileName);
  std::string error;
  if (folder.empty() || !file.Open(&error)) {
    // The card matters more than its log: serve without one.
    plat::RecordServiceEvent(kServiceName, plat::ServiceEvent::Failure,
                             "cardd keeps no log: " + (folder.empty() ? "no ProgramData folder" : error));
  }
  std::string failure;
  int code = cardd::kExitStopped;
  {
    cardd::RequestLog log([&file](const std::string& line) { file.Write(line); });
    code = cardd::Serve(configPath, log, [](const std::string& line) {
      plat::ReportServiceRunning();
      plat::RecordServiceEvent(kServiceName, plat::ServiceEvent::Information, line);
    }, &failure);
  }  // every line written before the manager hears "stopped"
  if (code == cardd::kExitStopped) {
    plat::RecordServiceEvent(kServiceName, plat::ServiceEvent::Information, "cardd stopped");
  } else {
    plat::RecordServiceEvent(kServiceName, plat::ServiceEvent::Failure,
                             failure + " (service exit code " + std::to_string(code) + ")");
  }
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::string configPath;
  bool service = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc) {
      configPath = argv[++i];
    } else if (std::strcmp(argv[i], "--service") == 0) {
      service = true;
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      return Usage(stdout, cardd::kExitStopped);
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("cardd %s\n", CARDD_VERSION);
      return cardd::kExitStopped;
    } else {
      return Usage(stderr, cardd::kExitUsage);
    }
  }
  // Before any thread starts (the card library's, the service's, the log's).
  plat::CatchStopRequests();

  if (service) {
    int code = cardd::kExitStopped;
    std::string error;
    if (!plat::RunAsService(kServiceName, [&] { return code = RunService(configPath); }, &error)) {
      std::fprintf(stderr, "cardd: %s\n", error.c_str());
      return cardd::kExitUsage;
    }
    return code;
  }
  cardd::RequestLog log([](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  });
  std::string failure;
  return cardd::Serve(configPath, log, [](const std::string&) {}, &failure);
}

#include "service.h"

namespace plat {

bool RunAsService(const char*, const std::function<int()>&, std::string* error) {
  *error = "--service is for the Windows service manager; on Linux run cardd in the foreground "
           "(systemd does: cardd.service)";
  return false;
}

void ReportServiceRunning() {}

std::string ServiceDataFolder(const char*) { return std::string(); }

void RecordServiceEvent(const char*, ServiceEvent, const std::string&) {}

}  // namespace plat

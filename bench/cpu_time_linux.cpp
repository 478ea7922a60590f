/*
 * Takes processor time from the kernel, by getrusage for this process and from /proc for another,
 * both in microseconds so that two readings can be subtracted.
 */
#include "cpu_time.h"

#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace bench {
namespace {

CpuTime Of(const timeval& t) { return CpuTime(static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec); }

}  // namespace

CpuTime ProcessCpuTime() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Of(usage.ru_utime) + Of(usage.ru_stime);
}

CpuTime CpuTimeOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return CpuTime(-1);
  // The command name in parentheses may hold blanks: the fields after it.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return CpuTime(-1);
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  // The first word after the parenthesis is field 3 of the line, so counting starts there; a line
  // that ends early leaves the times at 0.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  const long ticks = sysconf(_SC_CLK_TCK);
  // Multiplying first keeps fractions of a second: 250 ticks at 100 a second give 2,500,000.
  return CpuTime((utime + stime) * 1000000 / (ticks > 0 ? ticks : 100));
}

pid_t ProcessNamed(const char* name) {
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that ends during the walk yields no line here and is passed over.
    std::ifstream in(entry.path() / "comm");
    std::string command;
    if (std::getline(in, command) && command == name) return static_cast<pid_t>(std::stol(pid));
  }
  return -1;
}

}  // namespace bench

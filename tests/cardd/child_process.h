// A program started by a test in a process group of its own, with its output
// in a file; stopped (the whole group) if it outlives its time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace carddtest {

class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, const std::string& stdoutFile, const std::string& stderrFile);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Exit status, or -1 when the time ran out (the group is then killed).
  int Wait(std::chrono::milliseconds timeout);
  void Signal(int signal);

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
};

std::string ReadFile(const std::string& path);

}  // namespace carddtest

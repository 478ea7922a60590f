/*
 * Spawns a program, polls for its end and turns its wait status into one number. The constructor
 * leaves pid_ at -1 when the spawn fails, and Signal and Wait then do nothing. Once Wait has
 * collected the child it sets reaped_, after which Signal and the destructor leave the pid alone.
 */
#include "child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fcntl.h>

#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace carddtest {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& stdoutFile,
                           const std::string& stderrFile) {
  std::vector<char*> args;
  // These pointers borrow from argv, which outlives the spawn call.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 makes the child's own pid its group id, so kill(-pid_) in Wait reaches its helpers but
  // not the test.
  posix_spawnattr_setpgroup(&attributes, 0);
  if (posix_spawn(&pid_, args[0], &files, &attributes, args.data(), environ) != 0) pid_ = -1;
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
}

ChildProcess::~ChildProcess() {
  // A zero timeout polls once, then kills the group if the child still runs.
  if (started() && !reaped_) Wait(std::chrono::milliseconds(0));
}

void ChildProcess::Signal(int signal) {
  if (started() && !reaped_) kill(pid_, signal);
}

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (!started()) return -1;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (!reaped_) {
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      reaped_ = true;
      break;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      reaped_ = true;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Helpers of the program left in its group go with it.
  kill(-pid_, SIGKILL);
  // A child ended by SIGTERM (15) gives 143.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace carddtest

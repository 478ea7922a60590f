#include <unistd.h>

#include <cstdlib>

#include "tcp_queues.h"
#include "test_support.h"

namespace testsupport {

void SetWindowsDirectory(const std::filesystem::path& dir) { setenv("WINDIR", dir.c_str(), 1); }

std::filesystem::path ProgramDirectory() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

std::string LibraryFileName(std::string_view base) { return "lib" + std::string(base) + ".so"; }

const bool kFailedInitRefusesLoad = false;

const char* const kTcpTableFile = "/proc/net/tcp";

}  // namespace testsupport

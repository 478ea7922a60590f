#include <windows.h>

#include "tcp_queues.h"
#include "test_support.h"

namespace testsupport {

// Windows has one Windows directory; tests write there and clean up after.
void SetWindowsDirectory(const std::filesystem::path&) {}

std::filesystem::path ProgramDirectory() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

std::string LibraryFileName(std::string_view base) { return std::string(base) + ".dll"; }

const bool kFailedInitRefusesLoad = true;

// Wine's drive Z: is the host's root; Windows itself has no such file.
const char* const kTcpTableFile = "Z:\\proc\\net\\tcp";

}  // namespace testsupport

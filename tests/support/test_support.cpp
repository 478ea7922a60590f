/*
 * Builds and tears down the scratch folder a test runs in, and turns hexadecimal text into bytes.
 * The constructor changes process-wide state, the current directory and the Windows directory
 * setting, and the destructor puts the current directory back.
 */
#include "test_support.h"

#include <atomic>
#include <fstream>
#include <random>

#include "hex.h"

namespace testsupport {

namespace fs = std::filesystem;

ScratchDirectory::ScratchDirectory() : previous_(fs::current_path()) {
  std::random_device random;
  path_ = fs::temp_directory_path() / ("cardtest-" + std::to_string(random()) + std::to_string(random()));
  fs::create_directories(path_ / "windows");
  fs::current_path(path_);
  SetWindowsDirectory(path_ / "windows");
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The error_code overloads keep a failed removal from throwing out of the destructor.
  for (int i = 0; i < windowsFileCount_; ++i) fs::remove(windowsFiles_[i], ignored);
  // Leave the folder before deleting it, since Windows does not remove a process's current
  // directory.
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

fs::path ScratchDirectory::windowsDirectory() const {
  char dir[1024] = {};
  plat::WindowsDirectory(dir, sizeof dir);
  return fs::path(dir);
}

void ScratchDirectory::WriteLocal(std::string_view name, std::string_view content) const {
  std::ofstream(path_ / std::string(name), std::ios::binary) << content;
}

void ScratchDirectory::WriteWindows(std::string_view name, std::string_view content) {
  fs::path file = windowsDirectory() / std::string(name);
  std::ofstream(file, std::ios::binary) << content;
  if (windowsFileCount_ < 8) windowsFiles_[windowsFileCount_++] = file;
}

std::vector<uint8_t> HexBytes(std::string_view text) {
  std::vector<uint8_t> bytes;
  // The pending high digit, or -1 between bytes. It survives skipped characters, so "A 4" gives
  // 0xA4; an unpaired last digit is dropped.
  int high = -1;
  for (char c : text) {
    const int value = common::HexDigitValue(c);
    if (value < 0) continue;
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | value));
      high = -1;
    }
  }
  return bytes;
}

}  // namespace testsupport

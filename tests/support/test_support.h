// Helpers shared by the test programs: a scratch folder that is the current
// directory for one test, configuration files in it or in the Windows
// directory, and libraries loaded for the length of a test.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "callconv.h"
#include "library.h"
#include "profile_file.h"

namespace testsupport {

// Makes a fresh folder the current directory and, on Linux, points the
// Windows directory at a private folder beside it. Files that a test writes
// into the Windows directory are removed again when the scope ends.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path windowsDirectory() const;

  // Writes a file in the current (scratch) directory.
  void WriteLocal(std::string_view name, std::string_view content) const;
  // Writes a file in the Windows directory; removed at the end of the scope.
  void WriteWindows(std::string_view name, std::string_view content);

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
  std::filesystem::path windowsFiles_[8];
  int windowsFileCount_ = 0;
};

// Points the Windows directory at dir (Linux only; Windows keeps its own).
void SetWindowsDirectory(const std::filesystem::path& dir);

// The folder of the running test program (where every built library lies).
std::filesystem::path ProgramDirectory();

// A library loaded for the length of a scope.
class LoadedLibrary {
 public:
  explicit LoadedLibrary(const std::string& name) : handle_(plat::OpenLibrary(name.c_str())) {}
  ~LoadedLibrary() { plat::CloseLibrary(handle_); }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  template <typename Fn>
  Fn Get(const char* name) const {
    return reinterpret_cast<Fn>(plat::LookupSymbol(handle_, name));
  }

 private:
  plat::LibraryHandle handle_;
};

// Bytes from hexadecimal text such as "00 A4 04 00"; anything that is not a
// hexadecimal digit is skipped.
std::vector<uint8_t> HexBytes(std::string_view text);

// File name of a library built by this project: "cardapp" gives
// libcardapp.so on Linux and cardapp.dll on Windows.
std::string LibraryFileName(std::string_view base);

}  // namespace testsupport

namespace testsupport {
// Whether a library whose load-time initialisation fails is refused by the
// system (Windows) or stays loaded with its exports disabled (Linux).
extern const bool kFailedInitRefusesLoad;
}  // namespace testsupport

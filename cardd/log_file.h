// The service's log file when no console takes its lines: bounded in size,
// with one older file beside it. When the next line would take the file past
// its bound, FILE becomes FILE.1 (replacing the one before) and a new FILE
// begins, so the two together never hold much more than twice the bound.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace cardd {

class LogFile {
 public:
  static constexpr uint64_t kMaxBytes = 1024 * 1024;

  explicit LogFile(std::string path, uint64_t maxBytes = kMaxBytes);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Makes the file's folder when missing and opens the file to append. On
  // failure a one-line reason.
  bool Open(std::string* error);
  // One line and its end; nothing once the file could not be opened again.
  void Write(const std::string& line);

  const std::string& path() const { return path_; }

 private:
  bool Reopen(std::string* error);

  const std::string path_;
  const uint64_t maxBytes_;
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
};

}  // namespace cardd

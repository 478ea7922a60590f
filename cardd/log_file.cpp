/*
 * Appends lines to a file and starts a fresh one when the next line would pass the bound. Open
 * makes the folder, then Reopen opens the file and takes its present length, from which Write goes
 * on counting.
 */
#include "log_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace cardd {

namespace fs = std::filesystem;

LogFile::LogFile(std::string path, uint64_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}

LogFile::~LogFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool LogFile::Open(std::string* error) {
  std::error_code ec;
  const fs::path folder = fs::path(path_).parent_path();
  if (!folder.empty() && !fs::is_directory(folder, ec) && !fs::create_directories(folder, ec)) {
    *error = "cannot make the folder " + folder.string() + ": " + ec.message();
    return false;
  }
  return Reopen(error);
}

bool LogFile::Reopen(std::string* error) {
  if (file_ != nullptr) std::fclose(file_);
  file_ = std::fopen(path_.c_str(), "ab");
  if (file_ == nullptr) {
    *error = "cannot write " + path_ + ": " + std::strerror(errno);
    return false;
  }
  std::error_code ec;
  const auto size = fs::file_size(path_, ec);
  size_ = ec ? 0 : size;
  return true;
}

void LogFile::Write(const std::string& line) {
  if (file_ == nullptr) return;
  // The two extra bytes are the CR LF, so a line of 98 characters counts as 100.
  const uint64_t bytes = line.size() + 2;
  // An empty file takes a line of whatever length, even one longer than the bound.
  if (size_ > 0 && size_ + bytes > maxBytes_) {
    std::fclose(file_);
    // Reopen closes a file_ that is not null, so without this it would be closed twice.
    file_ = nullptr;
    std::error_code ec;
    fs::remove(path_ + ".1", ec);  // a rename onto it fails on Windows
    fs::rename(path_, path_ + ".1", ec);
    std::string ignored;
    if (!Reopen(&ignored)) return;
  }
  // CR LF, as the other files a Windows administrator reads.
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fwrite("\r\n", 1, 2, file_);
  std::fflush(file_);
  size_ += bytes;
}

}  // namespace cardd

// One line per request: when, who asked (address and web origin), what, the
// HTTP status and the card library's result code. Never a field of the card.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace cardd {

struct LogEntry {
  std::string_view peer;    // "127.0.0.1:53412"
  std::string_view origin;  // empty when none was sent
  std::string_view method;  // empty when the request could not be parsed
  std::string_view target;
  int status = 0;  // 0: no answer was sent
  std::optional<int32_t> cardCode;
  std::chrono::microseconds elapsed{0};  // from the request's arrival to its answer
  std::string_view note;                 // how a request ended that got no answer
};

class RequestLog {
 public:
  using Sink = std::function<void(const std::string& line)>;
  explicit RequestLog(Sink sink) : sink_(std::move(sink)) {}

  void Write(const LogEntry& entry);
  // A line about the service itself (start, stop, a refused connection).
  void Note(std::string_view text);

 private:
  std::mutex mutex_;
  Sink sink_;
};

// What a client sent, fit for one log line: printable ASCII only, cut short.
std::string LogSafe(std::string_view text);

}  // namespace cardd

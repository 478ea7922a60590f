// One line per request: when, who asked (address and web origin), what, the
// HTTP status and the card library's result code. Never a field of the card.
// The lines go through a bounded queue to one writer thread, so that a slow
// sink (a console scrolled back, a full disk) never holds a connection's
// thread: when the queue is full a line is dropped and counted, and the
// writer tells how many ("N lines dropped") once it has caught up.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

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
  // Called on the writer thread alone, one line at a time, without its end of line.
  using Sink = std::function<void(const std::string& line)>;
  static constexpr size_t kQueuedLines = 1024;

  explicit RequestLog(Sink sink, size_t queuedLines = kQueuedLines);
  // Writes what is queued, then ends the writer.
  ~RequestLog();
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;

  void Write(const LogEntry& entry);
  // A line about the service itself (start, stop, a refused connection).
  void Note(std::string_view text);

 private:
  void Queue(std::string line);
  void WriteQueued();

  Sink sink_;
  const size_t capacity_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::string> lines_;
  uint64_t dropped_ = 0;
  bool ending_ = false;
  std::thread writer_;  // last: starts once the members above are made
};

// What a client sent, fit for one log line: printable ASCII only, cut short.
std::string LogSafe(std::string_view text);

}  // namespace cardd

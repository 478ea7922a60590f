#include "request_log.h"

#include <cstdio>

namespace cardd {
namespace {

constexpr size_t kMaxLoggedText = 96;

// UTC from the system clock with no call into the C library's time zone
// routines, which differ between the two systems (days to civil date after
// H. Hinnant's public-domain algorithm).
std::string Timestamp() {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  const int64_t millis = now % 1000;
  const int64_t seconds = now / 1000;
  const int64_t days = seconds / 86400;
  const int64_t daySeconds = seconds % 86400;
  // Counts days from 1 March of year 0, so that a leap day falls at the end of its year. For
  // 1970-01-01, z is 719468: era 4, day 135080 of it, year 369, day of year 306, month index 10,
  // which gives 1 January.
  const int64_t z = days + 719468;
  const int64_t era = z / 146097;
  const int64_t dayOfEra = z - era * 146097;
  const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  const int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  // January and February close the shifted year, so they belong to the next calendar year: 369 +
  // 1600 + 1 = 1970.
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<int>(year),
                static_cast<int>(month), static_cast<int>(day), static_cast<int>(daySeconds / 3600),
                static_cast<int>(daySeconds / 60 % 60), static_cast<int>(daySeconds % 60), static_cast<int>(millis));
  return text;
}

}  // namespace

std::string LogSafe(std::string_view text) {
  std::string safe;
  // A blank is replaced as well, so client text cannot pass for a further field of the line.
  for (char c : text.substr(0, kMaxLoggedText)) safe += (c > ' ' && c < 0x7F) ? c : '?';
  if (text.size() > kMaxLoggedText) safe += "...";
  return safe;
}

void RequestLog::Write(const LogEntry& entry) {
  std::string line = Timestamp() + " " + LogSafe(entry.peer);
  line += " origin=" + (entry.origin.empty() ? std::string("-") : LogSafe(entry.origin));
  line += " " + (entry.method.empty() ? std::string("-") : LogSafe(entry.method));
  line += " " + (entry.target.empty() ? std::string("-") : LogSafe(entry.target));
  line += " status=" + (entry.status == 0 ? std::string("-") : std::to_string(entry.status));
  line += " code=" + (entry.cardCode ? std::to_string(*entry.cardCode) : std::string("-"));
  line += " us=" + std::to_string(entry.elapsed.count());
  if (!entry.note.empty()) line += " (" + std::string(entry.note) + ")";
  Queue(std::move(line));
}

void RequestLog::Note(std::string_view text) { Queue(Timestamp() + " " + std::string(text)); }

RequestLog::RequestLog(Sink sink, size_t queuedLines)
    : sink_(std::move(sink)), capacity_(queuedLines < 1 ? 1 : queuedLines), writer_([this] { WriteQueued(); }) {}

RequestLog::~RequestLog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  queued_.notify_one();
  writer_.join();
}

void RequestLog::Queue(std::string line) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (lines_.size() >= capacity_) {
      ++dropped_;
      return;
    }
    lines_.push_back(std::move(line));
  }
  queued_.notify_one();
}

void RequestLog::WriteQueued() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return ending_ || !lines_.empty() || dropped_ != 0; });
    if (lines_.empty() && dropped_ == 0 && ending_) return;
    std::deque<std::string> lines;
    lines.swap(lines_);
    const uint64_t dropped = dropped_;
    dropped_ = 0;
    lock.unlock();
    for (const std::string& line : lines) sink_(line);
    // The lines were dropped after those queued before them, so the count follows those.
    if (dropped != 0) sink_(Timestamp() + " " + std::to_string(dropped) + (dropped == 1 ? " line" : " lines") + " dropped");
    lock.lock();
  }
}

}  // namespace cardd

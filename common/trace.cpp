#include "trace.h"

#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "config_file.h"
#include "config_keys.h"
#include "environment.h"
#include "profile_file.h"

namespace common::trace {

uint32_t g_levels = 0;

namespace {

std::FILE* g_out = nullptr;
const char* g_library = "";

constexpr uint32_t kValueSize = 260;

// Each of the two from the environment, else from the copy of the
// configuration file whose trace section gives either.
void ReadSetting(char (&levels)[kValueSize], char (&file)[kValueSize]) {
  plat::EnvironmentValue("CARD_TRACE", levels, kValueSize);
  plat::EnvironmentValue("CARD_TRACE_FILE", file, kValueSize);
  const char* ini = ConfigFileName(ChooseConfigCopy(config::kTraceSection, {config::kTraceLevelKey, config::kTraceFileKey}));
  if (levels[0] == '\0') plat::ReadProfileString(config::kTraceSection, config::kTraceLevelKey, " ", levels, kValueSize, ini);
  if (file[0] == '\0') plat::ReadProfileString(config::kTraceSection, config::kTraceFileKey, " ", file, kValueSize, ini);
}

}  // namespace

int64_t Microseconds() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void Configure(const char* library) {
  // Only the pointer is kept, so the caller's string must outlive the trace.
  g_library = library;
  g_levels = 0;
  char levels[kValueSize] = {};
  char file[kValueSize] = {};
  ReadSetting(levels, file);
  uint32_t mask = 0;
  if (levels[0] == '\0' || std::strcmp(levels, "0") == 0) return;
  if (!ParseLevels(levels, &mask)) {
    std::fprintf(stderr, "%s: trace level '%s' not understood (calls, apdus, device, all or 1-7); no trace\n",
                 library, levels);
    return;
  }
  g_out = stderr;
  if (file[0] != '\0') {
    std::FILE* opened = std::fopen(file, "a");
    if (opened == nullptr) {
      std::fprintf(stderr, "%s: trace file %s cannot be written; no trace\n", library, file);
      return;
    }
    g_out = opened;
  }
  // Set last: every earlier return leaves the mask at 0, so On stays false unless an output is
  // ready.
  g_levels = mask;
}

void Line(const char* format, ...) {
  if (g_out == nullptr) return;
  std::array<char, 512> line = {};
  // The monotonic clock itself, so that the lines of both libraries compare.
  const int64_t now = Microseconds();
  // The remainder is padded to six digits: 12000345 microseconds print as 12.000345.
  int used = std::snprintf(line.data(), line.size(), "%lld.%06lld %s: ", static_cast<long long>(now / 1000000),
                           static_cast<long long>(now % 1000000), g_library);
  if (used < 0) return;
  va_list args;
  va_start(args, format);
  // Text beyond the 512-byte buffer is cut off, with the zero byte kept.
  std::vsnprintf(line.data() + used, line.size() - static_cast<size_t>(used), format, args);
  va_end(args);
  std::fputs(line.data(), g_out);
  std::fputc('\n', g_out);
  std::fflush(g_out);
}

void DescribeCommand(const uint8_t* command, int32_t length, char* out, uint32_t size) {
  if (command == nullptr || length < 4) {
    std::snprintf(out, size, "[%d bytes]", static_cast<int>(length));
    return;
  }
  int used = std::snprintf(out, size, "%02X %02X %02X %02X", command[0], command[1], command[2], command[3]);
  const int32_t rest = length - 4;
  const bool select = command[1] == 0xA4;
  if (rest <= 0 || used < 0) return;
  if (!select) {
    // The count starts after the four header bytes: 00 B0 00 00 10 becomes "00 B0 00 00 +1 bytes".
    std::snprintf(out + used, size - static_cast<uint32_t>(used), " +%d bytes", static_cast<int>(rest));
    return;
  }
  // Each byte needs three characters and a zero byte, so a long identifier stops early instead of
  // overrunning out.
  for (int32_t i = 4; i < length && static_cast<uint32_t>(used) + 4 < size; ++i)
    used += std::snprintf(out + used, size - static_cast<uint32_t>(used), " %02X", command[i]);
}

void DescribeAnswer(const uint8_t* answer, int32_t length, char* out, uint32_t size) {
  if (answer == nullptr || length < 2) {
    std::snprintf(out, size, "[%d bytes]", static_cast<int>(length));
    return;
  }
  // The status word is the last two bytes, so an 18-byte answer shows data[16 bytes].
  std::snprintf(out, size, "data[%d bytes] SW %02X %02X", static_cast<int>(length - 2), answer[length - 2],
                answer[length - 1]);
}

}  // namespace common::trace

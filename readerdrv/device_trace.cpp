/*
 * Turns finished device calls into trace lines, with elapsed time measured from the start value
 * the caller took beforehand. An exchange can yield APDU lines, a device line or both, depending
 * on the flags.
 */
#include "device_trace.h"

#include <array>

namespace readerdrv {

void TraceDeviceExchange(const char* operation, const uint8_t* command, int32_t length, const uint8_t* response,
                         uint16_t received, int32_t status, int64_t start) {
  if (!trace::On(trace::kDevice | trace::kApdus)) return;
  // Taken before the texts are built, so formatting does not count as device time.
  const long long elapsed = static_cast<long long>(trace::Microseconds() - start);
  std::array<char, 160> sent = {};
  std::array<char, 64> answer = {};
  trace::DescribeCommand(command, length, sent.data(), sent.size());
  trace::DescribeAnswer(response, received, answer.data(), answer.size());
  if (trace::On(trace::kApdus)) {
    trace::Line("apdu device > %s", sent.data());
    trace::Line("apdu device < %s", answer.data());
  }
  if (trace::On(trace::kDevice))
    trace::Line("device %s(command[%d bytes]) = %d, %u bytes (%lld us)", operation, static_cast<int>(length),
                static_cast<int>(status), static_cast<unsigned>(received), elapsed);
}

void TraceDeviceOperation(const char* operation, int32_t argument1, int32_t argument2, int32_t result,
                          int64_t start) {
  // DeviceTraceStart also returns a time when just APDUs are traced; opening and closing carry
  // none, so nothing is logged then.
  if (!trace::On(trace::kDevice)) return;
  trace::Line("device %s(%d, %d) = %d (%lld us)", operation, static_cast<int>(argument1),
              static_cast<int>(argument2), static_cast<int>(result),
              static_cast<long long>(trace::Microseconds() - start));
}

}  // namespace readerdrv

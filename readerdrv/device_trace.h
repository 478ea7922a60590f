// The driver's side of the opt-in trace: device-library operations and the
// APDUs they carry, with timing. Each check is one test of a flag when the
// trace is off.
#pragma once

#include <cstdint>

#include "trace.h"

namespace readerdrv {
namespace trace = common::trace;

// A start time when the trace wants device lines or APDUs, else 0.
inline int64_t DeviceTraceStart() {
  return trace::On(trace::kDevice | trace::kApdus) ? trace::Microseconds() : 0;
}

// One exchange through operation (rf_transceive, sam_transceive): the command
// as its header and length, the answer as its length and status word.
void TraceDeviceExchange(const char* operation, const uint8_t* command, int32_t length, const uint8_t* response,
                         uint16_t received, int32_t status, int64_t start);

// Opening (dev_open) or closing (dev_close) the reader.
void TraceDeviceOperation(const char* operation, int32_t argument1, int32_t argument2, int32_t result,
                          int64_t start);

}  // namespace readerdrv

// The libraries' opt-in trace: one line per driver call, per APDU at either
// exchange point and per device operation, with timing. Off unless the
// environment (CARD_TRACE, CARD_TRACE_FILE) or the configuration file
// (section trace, keys level and file) asks for it, read once at load.
// When off, a trace point costs one test of a flag; when on, lines are built
// on the stack, so the read path allocates nothing either way.
//
// Nothing secret is ever written: command and answer bodies appear as their
// length (SELECT's identifiers aside), holder texts, keys, PINs and
// cryptograms never reach a trace call.
#pragma once

#include <cstdint>

#include "trace_levels.h"

namespace common::trace {

extern uint32_t g_levels;

// Reads the setting and opens the output; library names the lines' source.
// A file that cannot be opened leaves the trace off, with one warning on
// the standard error stream.
void Configure(const char* library);

inline bool On(uint32_t level) { return (g_levels & level) != 0; }

// One line, prefixed with the monotonic clock's seconds and the library.
void Line(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Microseconds of a monotonic clock, for the time a call took.
int64_t Microseconds();

// A command as "CLA INS P1 P2" and the length of what follows; SELECT's
// identifier is shown, being no secret.
void DescribeCommand(const uint8_t* command, int32_t length, char* out, uint32_t size);
// An answer as the length of its data and its status word.
void DescribeAnswer(const uint8_t* answer, int32_t length, char* out, uint32_t size);

}  // namespace common::trace

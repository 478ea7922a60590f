/*
 * Stands between the card library and the bound reader driver, timing and logging calls.
 * TraceDriverCalls saves the driver's table in g_driver and puts the wrappers in its place. From
 * then on a wrapper starts a Timed, calls the saved entry with its arguments unchanged, logs
 * through Call and returns the driver's result as it came. The two wrappers that carry APDUs also
 * log through Exchange. The wrappers share g_driver, so it must be filled before the first of them
 * runs.
 */
#include "traced_driver.h"

#include <array>
#include <cstdarg>
#include <cstdio>

#include "trace.h"

namespace cardapp {
namespace trace = common::trace;
namespace {

// The driver's own entry points, as bound.
ReaderApi g_driver = {};

using Text = std::array<char, 160>;

// Created before the driver call so that the call falls inside the span. elapsed() reads the clock
// anew, so the figure runs until the line is written.
class Timed {
 public:
  Timed() : start_(trace::Microseconds()) {}
  long long elapsed() const { return static_cast<long long>(trace::Microseconds() - start_); }

 private:
  int64_t start_;
};

// One line per call: the entry point with its arguments (printf-style), its
// result and its time. Nothing is formatted unless calls are traced.
void Call(int32_t result, const Timed& timed, const char* format, ...) __attribute__((format(printf, 3, 4)));
void Call(int32_t result, const Timed& timed, const char* format, ...) {
  // The wrappers are installed when either flag is set, so each printer checks its own: with only
  // kApdus on, call lines end here.
  if (!trace::On(trace::kCalls)) return;
  Text text = {};
  va_list arguments;
  va_start(arguments, format);
  // Writes at most 159 characters and a zero byte; a longer text is cut.
  std::vsnprintf(text.data(), text.size(), format, arguments);
  va_end(arguments);
  trace::Line("call %s = %d (%lld us)", text.data(), static_cast<int>(result), timed.elapsed());
}

// Only lengths and status words: the bodies carry PSAM data, cryptograms and
// the holder's data.
void Exchange(const char* where, const uint8_t* command, int32_t length, const uint8_t* response, int32_t result,
              const Timed& timed) {
  if (!trace::On(trace::kApdus)) return;
  Text sent = {};
  trace::DescribeCommand(command, length, sent.data(), sent.size());
  trace::Line("apdu %s > %s", where, sent.data());
  // On a negative result the response is not read; otherwise the result is taken as the answer's
  // length.
  if (result < 0) {
    trace::Line("apdu %s < failed %d (%lld us)", where, static_cast<int>(result), timed.elapsed());
    return;
  }
  Text answer = {};
  trace::DescribeAnswer(response, result, answer.data(), answer.size());
  trace::Line("apdu %s < %s (%lld us)", where, answer.data(), timed.elapsed());
}

int32_t CARD_CALL Init() {
  Timed t;
  const int32_t r = g_driver.init();
  Call(r, t, "Reader_Init()");
  return r;
}

int32_t CARD_CALL Exit(int32_t handle) {
  Timed t;
  const int32_t r = g_driver.exit(handle);
  Call(r, t, "Reader_Exit(%d)", static_cast<int>(handle));
  return r;
}

int32_t CARD_CALL SearchCard(int32_t handle, int32_t mode, int32_t* serial) {
  Timed t;
  const int32_t r = g_driver.searchCard(handle, mode, serial);
  // The serial appears as a fixed label; the value the driver stored is not logged.
  Call(r, t, "Reader_SearchCard(%d, %d, serial[4 bytes])", static_cast<int>(handle), static_cast<int>(mode));
  return r;
}

int32_t CARD_CALL Reset(int32_t handle, int32_t value) {
  Timed t;
  const int32_t r = g_driver.reset(handle, value);
  Call(r, t, "Reader_Reset(%d, %d)", static_cast<int>(handle), static_cast<int>(value));
  return r;
}

int32_t CARD_CALL ProReset(int32_t handle, uint8_t* answer) {
  Timed t;
  const int32_t r = g_driver.proReset(handle, answer);
  Call(r, t, "Reader_ProReset(%d, answer)", static_cast<int>(handle));
  return r;
}

int32_t CARD_CALL ProHalt(int32_t handle) {
  Timed t;
  const int32_t r = g_driver.proHalt(handle);
  Call(r, t, "Reader_ProHalt(%d)", static_cast<int>(handle));
  return r;
}

int32_t CARD_CALL ProCpuCommand(int32_t handle, uint8_t* command, int32_t length, uint8_t* response) {
  Timed t;
  const int32_t r = g_driver.proCpuCommand(handle, command, length, response);
  Call(r, t, "Reader_ProCpuCommand(%d, command, %d, response)", static_cast<int>(handle), static_cast<int>(length));
  // Follows the call line, so a traced exchange reads as call, sent, received. Both times count
  // from the same start.
  Exchange("card", command, length, response, r, t);
  return r;
}

int32_t CARD_CALL CpuReset(int32_t handle, int32_t slot, uint8_t* answer) {
  Timed t;
  const int32_t r = g_driver.cpuReset(handle, slot, answer);
  Call(r, t, "Reader_CpuReset(%d, %d, answer)", static_cast<int>(handle), static_cast<int>(slot));
  return r;
}

int32_t CARD_CALL CpuApdu(int32_t handle, int32_t slot, int32_t length, uint8_t* command, uint8_t* response) {
  Timed t;
  const int32_t r = g_driver.cpuApdu(handle, slot, length, command, response);
  Call(r, t, "Reader_CpuApdu(%d, %d, %d, command, response)",
        static_cast<int>(handle), static_cast<int>(slot), static_cast<int>(length));
  // This entry takes the length before the command, unlike ProCpuCommand; Exchange wants the
  // command first.
  Exchange("psam", command, length, response, r, t);
  return r;
}

int32_t CARD_CALL RemoveCard(int32_t handle, int32_t slot) {
  Timed t;
  const int32_t r = g_driver.removeCard(handle, slot);
  Call(r, t, "Reader_RemoveCard(%d, %d)", static_cast<int>(handle), static_cast<int>(slot));
  return r;
}

int32_t CARD_CALL SetCpuPara(int32_t handle, int32_t slot, int32_t unused, int32_t parameter) {
  Timed t;
  const int32_t r = g_driver.setCpuPara(handle, slot, unused, parameter);
  Call(r, t, "Reader_SetCpuPara(%d, %d, %d, %d)",
        static_cast<int>(handle), static_cast<int>(slot), static_cast<int>(unused), static_cast<int>(parameter));
  return r;
}

int32_t CARD_CALL GetQrInfo(int32_t handle, int32_t scanParam, char* qrText) {
  Timed t;
  const int32_t r = g_driver.getQrInfo(handle, scanParam, qrText);
  Call(r, t, "Reader_GetQrInfo(%d, %d, text)", static_cast<int>(handle), static_cast<int>(scanParam));
  return r;
}

int32_t CARD_CALL Config(int32_t n1, int32_t n2, int32_t n3, const char* t1, const char* t2, int32_t n4,
                         const char* t3, int32_t n5) {
  Timed t;
  const int32_t r = g_driver.config(n1, n2, n3, t1, t2, n4, t3, n5);
  // None of the eight arguments is printed, only this fixed text.
  Call(r, t, "Reader_Config(handshake)");
  return r;
}

}  // namespace

// Call it once per bound table: on a table already traced, g_driver would receive the wrappers and
// each would call itself.
void TraceDriverCalls(ReaderApi& api) {
  trace::Configure("cardapp");
  if (!trace::On(trace::kCalls | trace::kApdus)) return;
  // Copied before api is overwritten, or the driver's own pointers would be lost.
  g_driver = api;
  // Filled by position, so the order must be that of ReaderApi's fields. The compiler can't catch
  // every swap: Exit and ProHalt have the same signature, as do Reset and RemoveCard.
  api = ReaderApi{Init,    Exit,     SearchCard, Reset,      ProReset,  ProHalt, ProCpuCommand,
                  CpuReset, CpuApdu, RemoveCard, SetCpuPara, GetQrInfo, Config};
}

}  // namespace cardapp

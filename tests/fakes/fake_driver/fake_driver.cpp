// A reader driver that answers as the test scripts and records every call.
// Defaults: Reader_Init opens handle 7; the two command exchanges answer 90 00;
// everything else answers 0 and writes nothing.
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "fake_driver_control.h"
#include "reader_driver_api.h"

namespace {

// Empty data means that the call gives its result and leaves the output buffer as it was.
struct Answer {
  int32_t result;
  std::vector<uint8_t> data;
};

// A queued answer is used up by one call, while a default stays; calls grows until
// FakeDriver_Reset.
struct Script {
  std::map<std::string, int32_t> defaults;
  std::map<std::string, std::deque<Answer>> queued;
  std::vector<FakeCall> calls;
};

// Built at the first use, so the script exists however early an entry point is called.
Script& TheScript() {
  static Script script;
  return script;
}

int32_t DefaultResult(const std::string& entry) {
  auto& d = TheScript().defaults;
  auto it = d.find(entry);
  if (it != d.end()) return it->second;
  if (entry == "Reader_Init") return 7;
#ifdef FAKE_REFUSES_HANDSHAKE
  // A driver of another make or version.
  if (entry == "Reader_Config") return -200099;
#endif
  return 0;
}

// Records the call and returns the scripted answer for it.
Answer Record(const char* entry, std::initializer_list<int32_t> args, const void* data = nullptr,
              int32_t length = 0) {
  // Zeroing keeps the name terminated, as strncpy copies at most 31 characters, and leaves unused
  // arguments at 0.
  FakeCall call = {};
  std::strncpy(call.entry, entry, sizeof call.entry - 1);
  // A caller may pass eight values at most, the size of args; Reader_Config uses all eight.
  for (int32_t a : args) call.args[call.argCount++] = a;
  if (data != nullptr && length > 0) {
    // Longer data is cut to the log's area. A command of 600 bytes gives dataLength 512, while
    // args[2] of the exchange still shows 600.
    call.dataLength = length < 512 ? length : 512;
    std::memcpy(call.data, data, call.dataLength);
  }
  TheScript().calls.push_back(call);

  // The lookup creates an empty queue for an entry not seen before, so HasScript has to test for
  // emptiness, not for presence.
  auto& queue = TheScript().queued[entry];
  if (!queue.empty()) {
    Answer a = queue.front();
    queue.pop_front();
    return a;
  }
  return {DefaultResult(entry), {}};
}

// Copies all the queued bytes without knowing the size of out, so a test must not queue more than
// the caller's buffer holds.
void Write(const Answer& a, void* out) {
  if (out != nullptr && !a.data.empty()) std::memcpy(out, a.data.data(), a.data.size());
}

// The exchanges answer 90 00 unless the test scripted otherwise.
int32_t Exchange(const Answer& a, uint8_t* response, bool scripted) {
  // A default alone counts as scripted too: after FakeDriver_SetDefault("Reader_CpuApdu", -5) the
  // exchange returns -5 and response stays unwritten.
  if (scripted) {
    Write(a, response);
    return a.result;
  }
  response[0] = 0x90;
  response[1] = 0x00;
  // The result of an exchange is the number of response bytes, here the two of the status word.
  return 2;
}

bool HasScript(const char* entry) {
  return !TheScript().queued[entry].empty() || TheScript().defaults.count(entry) != 0;
}

}  // namespace

CARD_API void CARD_CALL FakeDriver_Reset() { TheScript() = Script{}; }

CARD_API void CARD_CALL FakeDriver_SetDefault(const char* entry, int32_t result) {
  TheScript().defaults[entry] = result;
}

CARD_API void CARD_CALL FakeDriver_Queue(const char* entry, int32_t result, const uint8_t* data, int32_t length) {
  Answer a{result, {}};
  // With null data or a length of 0 or less the answer carries its result only.
  if (data != nullptr && length > 0) a.data.assign(data, data + length);
  TheScript().queued[entry].push_back(a);
}

CARD_API int32_t CARD_CALL FakeDriver_CallCount() { return static_cast<int32_t>(TheScript().calls.size()); }

CARD_API int32_t CARD_CALL FakeDriver_GetCall(int32_t index, FakeCall* call) {
  // The range is checked first because operator[] on the vector does not check it; on 0 the
  // caller's record is unchanged.
  if (index < 0 || index >= FakeDriver_CallCount() || call == nullptr) return 0;
  *call = TheScript().calls[index];
  return 1;
}

// ---- The thirteen entry points the card library binds -------------------------

CARD_API int32_t CARD_CALL Reader_Init() { return Record("Reader_Init", {}).result; }

CARD_API int32_t CARD_CALL Reader_Exit(int32_t handle) { return Record("Reader_Exit", {handle}).result; }

CARD_API int32_t CARD_CALL Reader_SearchCard(int32_t handle, int32_t mode, int32_t* serial) {
  Answer a = Record("Reader_SearchCard", {handle, mode, 0});
  Write(a, serial);
  return a.result;
}

CARD_API int32_t CARD_CALL Reader_Reset(int32_t handle, int32_t value) {
  return Record("Reader_Reset", {handle, value}).result;
}

CARD_API int32_t CARD_CALL Reader_ProReset(int32_t handle, uint8_t* answer) {
  Answer a = Record("Reader_ProReset", {handle, 0});
  Write(a, answer);
  return a.result;
}

CARD_API int32_t CARD_CALL Reader_ProHalt(int32_t handle) { return Record("Reader_ProHalt", {handle}).result; }

CARD_API int32_t CARD_CALL Reader_ProCpuCommand(int32_t handle, uint8_t* command, int32_t length, uint8_t* response) {
  // Asked before Record, which takes the queued answer away: with a single answer queued, asking
  // afterwards would find nothing and answer 90 00 in its place.
  bool scripted = HasScript("Reader_ProCpuCommand");
  Answer a = Record("Reader_ProCpuCommand", {handle, 0, length, 0}, command, length);
  return Exchange(a, response, scripted);
}

CARD_API int32_t CARD_CALL Reader_CpuReset(int32_t handle, int32_t slot, uint8_t* answer) {
  Answer a = Record("Reader_CpuReset", {handle, slot, 0});
  Write(a, answer);
  return a.result;
}

CARD_API int32_t CARD_CALL Reader_CpuApdu(int32_t handle, int32_t slot, int32_t length, uint8_t* command,
                                          uint8_t* response) {
  bool scripted = HasScript("Reader_CpuApdu");
  Answer a = Record("Reader_CpuApdu", {handle, slot, length, 0, 0}, command, length);
  return Exchange(a, response, scripted);
}

#ifndef FAKE_WITHOUT_REMOVE_CARD
// Building with FAKE_WITHOUT_REMOVE_CARD leaves this symbol out, which gives a driver that lacks
// the entry.
CARD_API int32_t CARD_CALL Reader_RemoveCard(int32_t handle, int32_t slot) {
  return Record("Reader_RemoveCard", {handle, slot}).result;
}
#endif

CARD_API int32_t CARD_CALL Reader_SetCpuPara(int32_t handle, int32_t slot, int32_t unused, int32_t parameter) {
  return Record("Reader_SetCpuPara", {handle, slot, unused, parameter}).result;
}

CARD_API int32_t CARD_CALL Reader_GetQrInfo(int32_t handle, int32_t scanParam, char* text) {
  Answer a = Record("Reader_GetQrInfo", {handle, scanParam, 0});
  Write(a, text);
  return a.result;
}

CARD_API int32_t CARD_CALL Reader_Config(int32_t n1, int32_t n2, int32_t n3, const char* t1, const char* t2, int32_t n4,
                                         const char* t3, int32_t n5) {
  // A null text counts as empty, so both separators are there in any case: "ab", null and "c" give
  // 61 62 00 00 63, five bytes.
  std::string texts = std::string(t1 ? t1 : "") + '\0' + (t2 ? t2 : "") + '\0' + (t3 ? t3 : "");
  // The zeros hold the places of the three texts, which puts n4 in args[5] and n5 in args[7].
  return Record("Reader_Config", {n1, n2, n3, 0, 0, n4, 0, n5}, texts.data(), static_cast<int32_t>(texts.size()))
      .result;
}

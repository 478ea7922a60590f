/*
 * Stands in for the card library with plain functions that all steer by one process-wide Script. A
 * read takes its number, wakes whoever awaits it and blocks until the gate lets that number
 * through; then it answers a fixed line or calls the real entry point. The test's thread moves the
 * gate through the same mutex and condition variable. Constructing a ScriptedLibrary resets the
 * script, so that must come before the reads it is to count.
 */
#include "scripted_library.h"

#include <condition_variable>
#include <cstring>
#include <mutex>

namespace carddtest {
namespace {

struct Script {
  std::mutex mutex;
  std::condition_variable changed;
  int reads = 0;
  int admitted = 0;  // reads allowed through the gate so far
  bool open = false;
  bool passOn = false;
  common::CardCalls real;
};

Script& TheScript() {
  static Script script;
  return script;
}

// Counts the read and waits at the gate; true when the call is to pass on.
bool EnterRead() {
  Script& s = TheScript();
  std::unique_lock<std::mutex> lock(s.mutex);
  // Numbers are given under the lock, so after Admit(2) reads 1 and 2 go on and read 3 waits.
  const int number = ++s.reads;
  s.changed.notify_all();
  s.changed.wait(lock, [&] { return s.open || s.admitted >= number; });
  // Looked up after the wait, so PassOnTo also takes effect on a read already at the gate.
  return s.passOn;
}

int32_t CARD_CALL ReadCardInfo(char* info) {
  // The lock is released when EnterRead returns, so the test can still count and admit reads while
  // the real call runs.
  if (EnterRead()) return TheScript().real.readCardInfo(info);
  std::strcpy(info, "31000000000012345678|A|1|00|1|B|");
  return 0;
}

int32_t CARD_CALL GetQrInfo(int32_t scanParam, char* text) {
  if (EnterRead()) return TheScript().real.getQrInfo(scanParam, text);
  std::strcpy(text, "QR");
  return 0;
}

int32_t CARD_CALL GetErrMessage(int32_t code, char* message) {
  if (TheScript().passOn) return TheScript().real.getErrMessage(code, message);
  std::strcpy(message, "-");
  return 0;
}

}  // namespace

ScriptedLibrary::ScriptedLibrary() {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.reads = 0;
  s.admitted = 0;
  s.open = false;
  s.passOn = false;
}

ScriptedLibrary::~ScriptedLibrary() { Open(); }

common::CardCalls ScriptedLibrary::Calls() {
  common::CardCalls calls;
  calls.readCardInfo = ReadCardInfo;
  calls.getQrInfo = GetQrInfo;
  calls.getErrMessage = GetErrMessage;
  return calls;
}

void ScriptedLibrary::PassOnTo(const common::CardCalls& real) {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.real = real;
  s.passOn = true;
}

int ScriptedLibrary::reads() {
  Script& s = TheScript();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.reads;
}

bool ScriptedLibrary::AwaitReads(int count, std::chrono::milliseconds timeout) {
  Script& s = TheScript();
  std::unique_lock<std::mutex> lock(s.mutex);
  return s.changed.wait_for(lock, timeout, [&] { return s.reads >= count; });
}

void ScriptedLibrary::Admit(int count) {
  Script& s = TheScript();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    // Admissions add up and may come before their reads.
    s.admitted += count;
  }
  s.changed.notify_all();
}

void ScriptedLibrary::Open() {
  Script& s = TheScript();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    s.open = true;
  }
  s.changed.notify_all();
}

}  // namespace carddtest

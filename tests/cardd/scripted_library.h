// A card library for the service's tests: every read is counted, waits at a
// gate the test opens (one read at a time, or all), then answers a scripted
// line or passes the call on to the real library. While a read waits at the
// gate, the card worker is provably busy.
//
// The entry points are plain functions, so there is one script per process.
// A test holds a ScriptedLibrary for its length, declared after the worker or
// service that calls it: the gate opens as it goes, before they stop (a stop
// waits for the running read).
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "card_calls.h"

namespace carddtest {

class ScriptedLibrary {
 public:
  // Resets the count and the script: the gate shut, each read answering
  // code 0 and a six-field line.
  ScriptedLibrary();
  ~ScriptedLibrary();  // opens the gate, so that no read is left waiting
  ScriptedLibrary(const ScriptedLibrary&) = delete;
  ScriptedLibrary& operator=(const ScriptedLibrary&) = delete;

  // The three entry points.
  static common::CardCalls Calls();
  // Reads pass on to these instead of answering the script.
  static void PassOnTo(const common::CardCalls& real);

  // Reads started so far.
  static int reads();
  // Waits until at least count reads have started.
  static bool AwaitReads(int count, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Lets count more reads through the gate.
  static void Admit(int count);
  // Opens the gate for good.
  static void Open();
};

}  // namespace carddtest

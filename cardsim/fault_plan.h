// Faults on demand: a device operation that fails, the card taken away after
// a number of commands, answers cut short or made too long. A profile states
// them; tests may also change them through the reader's control interface.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "device_operations.h"

namespace cardsim {

// Every device operation; its name is the one the device library exports.
using devops::Operation;
using devops::kOperationCount;
using devops::OperationFromName;
using devops::OperationName;

struct FailingOperation {
  Operation operation = Operation::DevOpen;
  int fromCall = 1;  // the first failing call, counted from 1
  int count = 0;     // how many calls fail from there; 0: all of them
};

enum class Interface { Card, Psam };

// Answers to commands with this INS lose bytes from the end of their data or
// gain zero bytes there; the status word stays last. Never past 258 bytes.
struct AnswerLengthFault {
  Interface target = Interface::Card;
  uint8_t ins = 0;
  int dropBytes = 0;
  int addBytes = 0;
};

struct FaultProfile {
  int cardRemovedAfterCommands = -1;  // -1: the card stays
  int cardAnswerMs = 0;               // a slow card: each command's answer takes this long
  std::vector<FailingOperation> failingOperations;
  std::vector<AnswerLengthFault> answerLengths;
};

// Counts calls and says which ones fail. dev_open and hy_open_device calls
// count from the profile's load; every other operation from the start of the
// session (the open that found no other handle open).
class FaultPlan {
 public:
  explicit FaultPlan(FaultProfile profile = {}) : profile_(std::move(profile)) {}

  void StartSession();
  // Counts this call of op; true when it is to fail.
  bool Fails(Operation op);
  // Waits as long as a slow card takes to answer a command.
  void AwaitCardAnswer() const;
  // The data length an answer to ins on target should have instead of length.
  size_t AnswerLength(Interface target, uint8_t ins, size_t length, size_t maximum) const;

  FaultProfile& profile() { return profile_; }
  const FaultProfile& profile() const { return profile_; }

 private:
  FaultProfile profile_;
  std::array<int, kOperationCount> calls_{};
};

}  // namespace cardsim

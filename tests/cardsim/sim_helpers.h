// Helpers for the simulator's tests: hexadecimal bytes, a reader built from a
// profile text, and a terminal that talks to its card and PSAMs the way the
// device library's callers do.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simulated_reader.h"

namespace simtest {

using Bytes = std::vector<uint8_t>;

// "00 A4 04 00" -> bytes; blanks are ignored.
Bytes Hex(const std::string& text);
std::string ToHex(const Bytes& bytes);
Bytes Concat(std::initializer_list<Bytes> parts);

// A card's answer split into data and status word.
struct Answer {
  Bytes data;
  uint16_t sw = 0;
};

// Builds a reader from a profile text; fails the test on a message.
std::unique_ptr<cardsim::SimulatedReader> ReaderFrom(const std::string& json);

// An open reader with its card activated.
class Terminal {
 public:
  explicit Terminal(cardsim::SimulatedReader& reader);
  ~Terminal();

  const Bytes& atr() const { return atr_; }
  int32_t handle() const { return handle_; }
  // Re-activates the card (a new answer to reset, a fresh card state).
  void Activate();
  Answer Card(const Bytes& command);
  Answer Psam(int slot, const Bytes& command);
  void PowerPsam(int slot);

 private:
  cardsim::SimulatedReader& reader_;
  int32_t handle_;
  Bytes atr_;
};

// A profile with both applications on the card, the city holder file
// protected, and two keys per application; one PSAM in slot 0.
extern const char kTwoApplicationProfile[];

}  // namespace simtest

// The reader's PIN pad with a scripted holder: the profile says which PIN the
// holder types, or that the holder cancels or lets the entry time out.
// Loaded keys stay while the profile is loaded; no key or PIN is ever shown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "block_cipher.h"
#include "profile.h"

namespace cardsim {

enum class PadResult { Done, Refused, Cancelled, TimedOut };

class PinPad {
 public:
  explicit PinPad(const PinPadProfile& profile) : profile_(profile) {}

  void StartSession();
  void SetMode(int32_t mode) { mode_ = mode; }
  PadResult LoadMainKey(int32_t value1, int32_t value2, int32_t value3);
  // keyType 0: 16 hexadecimal characters (8 bytes); 1: 32 characters (16 bytes).
  PadResult LoadWorkKey(int32_t keyType, const char* keyHex);
  PadResult SelectWorkKey(int32_t selector1, int32_t selector2);
  PadResult SetPinLength(int32_t length);
  PadResult SetTimeout(int32_t seconds);
  // Writes the typed PIN (at most the set length, and at most capacity - 1
  // characters) and a zero byte.
  PadResult ReadPlainPin(int32_t capacity, char* out) const;
  // Writes the PIN block (ISO 9564 format 0, no account number) enciphered
  // under the work key, as 16 hexadecimal characters and a zero byte.
  PadResult ReadPinBlock(char* out) const;

 private:
  PadResult Entry() const;
  size_t TypedLength() const;

  PinPadProfile profile_;
  int32_t mode_ = 0;
  size_t pinLength_ = 6;
  bool workKeyLoaded_ = false;
  Key128 workKey_{};
};

}  // namespace cardsim

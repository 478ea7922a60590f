/*
 * Answers PIN pad calls from a scripted profile instead of a person. Keys load only in mode 0 and
 * a PIN is read only in mode 1, so a session loads its work key, switches the mode and then reads.
 * StartSession resets mode and PIN length but leaves the work key loaded.
 */
#include "pin_pad.h"

#include <cstring>

#include "hex.h"

namespace cardsim {

void PinPad::StartSession() {
  mode_ = 0;
  pinLength_ = 6;
}

PadResult PinPad::LoadMainKey(int32_t, int32_t, int32_t) { return mode_ == 0 ? PadResult::Done : PadResult::Refused; }

PadResult PinPad::LoadWorkKey(int32_t keyType, const char* keyHex) {
  if (keyType != 0 && keyType != 1) return PadResult::Refused;
  if (keyHex == nullptr || mode_ != 0) return PadResult::Refused;
  size_t digits = keyType == 0 ? 16 : 32;
  uint8_t key[16];
  for (size_t i = 0; i < digits; i += 2) {
    // The second character is looked at only when the first is a digit, so a short text is not
    // read past its end. key is local, so a refusal leaves the earlier work key in place.
    int hi = common::HexDigitValue(keyHex[i]);
    int lo = hi < 0 ? -1 : common::HexDigitValue(keyHex[i + 1]);
    if (hi < 0 || lo < 0) return PadResult::Refused;
    key[i / 2] = static_cast<uint8_t>(hi << 4 | lo);
  }
  if (keyHex[digits] != '\0') return PadResult::Refused;
  // A single-length key is used as a double-length key with equal halves.
  std::memcpy(workKey_.data(), key, 8);
  std::memcpy(workKey_.data() + 8, keyType == 0 ? key : key + 8, 8);
  workKeyLoaded_ = true;
  return PadResult::Done;
}

PadResult PinPad::SelectWorkKey(int32_t, int32_t) { return workKeyLoaded_ ? PadResult::Done : PadResult::Refused; }

PadResult PinPad::SetPinLength(int32_t length) {
  // The upper bound also keeps ReadPinBlock in range: twelve digits fill bytes 1 to 6 of its
  // 8-byte block.
  if (length < 4 || length > 12) return PadResult::Refused;
  pinLength_ = static_cast<size_t>(length);
  return PadResult::Done;
}

PadResult PinPad::SetTimeout(int32_t seconds) {
  return seconds > 0 && seconds <= 255 ? PadResult::Done : PadResult::Refused;
}

PadResult PinPad::Entry() const {
  if (mode_ != 1) return PadResult::Refused;
  switch (profile_.entry) {
    case PinEntry::Cancelled:
      return PadResult::Cancelled;
    case PinEntry::TimedOut:
      return PadResult::TimedOut;
    default:
      return PadResult::Done;
  }
}

// PIN 123456 with a set length of 4 counts as 1234; a PIN shorter than the set length is taken
// whole.
size_t PinPad::TypedLength() const { return profile_.pin.size() < pinLength_ ? profile_.pin.size() : pinLength_; }

PadResult PinPad::ReadPlainPin(int32_t capacity, char* out) const {
  if (out == nullptr || capacity < 1) return PadResult::Refused;
  PadResult entry = Entry();
  if (entry != PadResult::Done) return entry;
  size_t n = TypedLength();
  if (n > static_cast<size_t>(capacity) - 1) n = static_cast<size_t>(capacity) - 1;
  std::memcpy(out, profile_.pin.data(), n);
  out[n] = '\0';
  return PadResult::Done;
}

PadResult PinPad::ReadPinBlock(char* out) const {
  if (out == nullptr || !workKeyLoaded_) return PadResult::Refused;
  PadResult entry = Entry();
  if (entry != PadResult::Done) return entry;
  size_t n = TypedLength();
  uint8_t block[8];
  // PIN 12345 gives 05 12 34 5F FF FF FF FF before enciphering. A digit at an even index fills the
  // high nibble and leaves F below it, and the next digit replaces that F.
  std::memset(block, 0xFF, sizeof block);
  block[0] = static_cast<uint8_t>(n);
  for (size_t i = 0; i < n; ++i) {
    uint8_t digit = static_cast<uint8_t>(profile_.pin[i] - '0');
    uint8_t& byte = block[1 + i / 2];
    byte = (i % 2 == 0) ? static_cast<uint8_t>((digit << 4) | 0x0F) : static_cast<uint8_t>((byte & 0xF0) | digit);
  }
  if (!Encipher(Algorithm::TripleDes, workKey_, block, block, sizeof block)) return PadResult::Refused;
  common::BytesToHex(block, sizeof block, out);
  return PadResult::Done;
}

}  // namespace cardsim

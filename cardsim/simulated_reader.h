// The simulated reader as the device libraries see it: one port, a
// contactless field holding no card, a citizen card or a memory card, four
// contact slots with PSAMs, a beeper, a PIN pad, an identity-card module, its
// own QR function and, beside it, an optional QR scanner. Each operation
// answers as the device library operation of the same name.
//
// A session lasts while at least one reader or scanner handle is open. Each
// session starts from the profile: the card is back in the field, the chips
// are reset and the fault counters restart. Memory-card contents and PIN-pad
// keys stay while the profile is loaded.
//
// This class owns the devices and admits each call (its handle, the fault
// plan), then hands it to the device that serves it; the operations of each
// device are in simulated_reader_<device>.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "card_exchange.h"
#include "contactless_field.h"
#include "device_contract.h"
#include "fault_plan.h"
#include "id_card_module.h"
#include "personalisation.h"
#include "pin_pad.h"
#include "profile.h"
#include "psam_slots.h"
#include "reader_handles.h"
#include "response_apdu.h"

namespace cardsim {

class SimulatedReader {
 public:
  // Builds the reader and personalises what lies on it. Null on a value that
  // cannot be built; error then names the field (relative to the profile).
  static std::unique_ptr<SimulatedReader> Build(const ReaderProfile& profile, BuildError* error);

  SimulatedReader(const SimulatedReader&) = delete;
  SimulatedReader& operator=(const SimulatedReader&) = delete;

  // ---- reader ----
  int32_t DevOpen(int32_t port, int32_t baud);
  int32_t DevClose(int32_t handle);
  int32_t DevBeep(int32_t handle, int32_t time, int32_t timePlusTen, int32_t count);

  // ---- contactless field ----
  // serial receives devops::kSerialSize bytes; answer up to answerCapacity bytes.
  int32_t RfActivate(int32_t handle, int32_t mode, uint8_t* serial, uint8_t* answer, size_t answerCapacity,
                     uint8_t* answerLength);
  int32_t RfTransceive(int32_t handle, const uint8_t* command, int32_t commandLength, uint8_t* response,
                       size_t responseCapacity, uint16_t* responseLength);
  // As the device library has them: the caller's areas are of the documented
  // sizes (devops::kAnswerToResetSize, devops::kResponseSize).
  int32_t RfActivate(int32_t handle, int32_t mode, uint8_t* serial, uint8_t* answer, uint8_t* answerLength) {
    return RfActivate(handle, mode, serial, answer, devops::kAnswerToResetSize, answerLength);
  }
  int32_t RfTransceive(int32_t handle, const uint8_t* command, int32_t commandLength, uint8_t* response,
                       uint16_t* responseLength) {
    return RfTransceive(handle, command, commandLength, response, devops::kResponseSize, responseLength);
  }
  int32_t RfHaltCpu(int32_t handle);
  int32_t RfFind(int32_t handle, int32_t mode, uint8_t* serial);
  int32_t RfHalt(int32_t handle);

  // ---- contact slots ----
  int32_t SamReset(int32_t handle, int32_t slot, int32_t param, uint8_t* answer, size_t answerCapacity,
                   uint8_t* answerLength);
  int32_t SamTransceive(int32_t handle, int32_t slot, const uint8_t* command, int32_t commandLength, uint8_t* response,
                        size_t responseCapacity, uint16_t* responseLength);
  int32_t SamReset(int32_t handle, int32_t slot, int32_t param, uint8_t* answer, uint8_t* answerLength) {
    return SamReset(handle, slot, param, answer, devops::kAnswerToResetSize, answerLength);
  }
  int32_t SamTransceive(int32_t handle, int32_t slot, const uint8_t* command, int32_t commandLength, uint8_t* response,
                        uint16_t* responseLength) {
    return SamTransceive(handle, slot, command, commandLength, response, devops::kResponseSize, responseLength);
  }
  int32_t SamRelease(int32_t handle, int32_t slot);

  // ---- memory card ----
  int32_t M1Authenticate(int32_t handle, int32_t keyType, int32_t block, const uint8_t* key);
  int32_t M1Read(int32_t handle, int32_t block, uint8_t* data);
  int32_t M1Write(int32_t handle, int32_t block, const uint8_t* data);
  int32_t M1InitValue(int32_t handle, int32_t block, int32_t value);
  int32_t M1ReadValue(int32_t handle, int32_t block, int32_t* value);
  int32_t M1Increment(int32_t handle, int32_t block, int32_t value);
  int32_t M1Decrement(int32_t handle, int32_t block, int32_t value);
  int32_t M1Transfer(int32_t handle, int32_t block);
  int32_t M1Restore(int32_t handle, int32_t block);

  // ---- PIN pad ----
  int32_t PadLoadMainKey(int32_t handle, int32_t value1, int32_t value2, int32_t value3);
  int32_t PadLoadWorkKey(int32_t handle, int32_t keyType, int32_t value1, int32_t value2, const char* keyHex);
  int32_t PadSelectWorkKey(int32_t handle, int32_t selector1, int32_t selector2);
  int32_t PadSetPinLength(int32_t handle, int32_t length);
  int32_t PadSetTimeout(int32_t handle, int32_t seconds);
  int32_t PadReadPlainPin(int32_t handle, int32_t capacity, char* pinText);
  int32_t PadReadPinBlock(int32_t handle, int32_t value1, int32_t value2, char* pinHex);
  int32_t PadSetMode(int32_t mode);

  // ---- identity-card module ----
  int32_t IdSetPhotoPath(const char* folder);
  int32_t IdReadCard(int32_t handle, uint8_t* workArea);
  int32_t IdGetCardInfo(int32_t handle, int32_t item, char* text);
  int32_t IdFileToBase64(const char* path, char* base64);
  int32_t IdDeleteOutputFile();
  int32_t IdDeleteAllPicture();

  // ---- QR: the reader's own function, and the scanner ----
  // text receives a NUL-terminated text within devops::kQrTextSize bytes.
  int32_t ReaderQrCode(int32_t handle, int32_t scanParam, char* text);
  int32_t ScannerOpen(int32_t port, int32_t baud);
  int32_t ScannerBacklight(int32_t handle, int32_t on);
  int32_t ScannerQrCode(int32_t handle, int32_t scanParam, char* text);
  int32_t ScannerClose(int32_t handle);

  // ---- control, for tests ----
  bool HasOpenHandles() const;
  int port() const { return port_; }
  void TakeCardAway();
  void PutCardBack();
  FaultPlan& faults() { return faults_; }
  int beeps() const { return beeps_; }
  const CardImage* card() const { return field_.card(); }

 private:
  explicit SimulatedReader(const ReaderProfile& profile);

  int32_t NewHandle(HandleKind kind);
  void StartSession();
  // Checks the handle and counts the call against the fault plan; a status to
  // return at once, or kOk to go on.
  int32_t Admit(int32_t handle, Operation op);
  // The action's status, once Admit lets the call through.
  template <typename Action>
  int32_t Admitted(int32_t handle, Operation op, Action action) {
    if (int32_t s = Admit(handle, op); s != devops::status::kOk) return s;
    return action();
  }
  template <typename Action>
  int32_t OnMemoryCard(int32_t handle, Operation op, Action action);

  int port_;
  ReaderHandles handles_;
  FaultPlan faults_;
  ContactlessField field_;
  PsamSlots slots_;
  PinPad pinPad_;
  IdCardModule idCard_;
  std::optional<std::string> readerCode_;
  std::optional<ScannerProfile> scanner_;
  int beeps_ = 0;
};

}  // namespace cardsim

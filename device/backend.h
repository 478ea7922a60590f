// What stands behind the device-library entry points: a reader that answers
// each operation. The simulator is the default; the unattached backend is a
// reader that is not there. Capacities the entry points cannot be told by
// their callers are passed explicitly, as the documented sizes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace device {

// A status for a call that the stand-in itself could not carry out.
constexpr int32_t kStandInFailure = 0x00FF;
// An open that failed: above 0xFFFFFF00 taken as unsigned.
constexpr int32_t kOpenFailure = -1;

// Documented sizes of the caller's buffers.
constexpr size_t kAnswerToResetCapacity = 255;
constexpr size_t kResponseCapacity = 258;

class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;

  // Whether a reader or scanner handle is open; the backend is only replaced when none is.
  virtual bool HasOpenHandles() const = 0;

  virtual int32_t Open(int32_t port, int32_t baud) = 0;
  virtual int32_t Close(int32_t handle) = 0;
  virtual int32_t Beep(int32_t handle, int32_t time, int32_t time2, int32_t count) = 0;

  virtual int32_t RfActivate(int32_t handle, int32_t mode, uint8_t* serial, uint8_t* answer, size_t answerCapacity,
                             uint8_t* answerLength) = 0;
  virtual int32_t RfTransceive(int32_t handle, const uint8_t* command, int32_t commandLength, uint8_t* response,
                               size_t responseCapacity, uint16_t* responseLength) = 0;
  virtual int32_t RfHaltCpu(int32_t handle) = 0;
  virtual int32_t RfFind(int32_t handle, int32_t mode, uint8_t* serial) = 0;
  virtual int32_t RfHalt(int32_t handle) = 0;

  virtual int32_t SamReset(int32_t handle, int32_t slot, int32_t param, uint8_t* answer, size_t answerCapacity,
                           uint8_t* answerLength) = 0;
  virtual int32_t SamTransceive(int32_t handle, int32_t slot, const uint8_t* command, int32_t commandLength,
                                uint8_t* response, size_t responseCapacity, uint16_t* responseLength) = 0;
  virtual int32_t SamRelease(int32_t handle, int32_t slot) = 0;

  virtual int32_t M1Authenticate(int32_t handle, int32_t keyType, int32_t block, const uint8_t* key) = 0;
  virtual int32_t M1Read(int32_t handle, int32_t block, uint8_t* data) = 0;
  virtual int32_t M1Write(int32_t handle, int32_t block, const uint8_t* data) = 0;
  virtual int32_t M1InitValue(int32_t handle, int32_t block, int32_t value) = 0;
  virtual int32_t M1ReadValue(int32_t handle, int32_t block, int32_t* value) = 0;
  virtual int32_t M1Increment(int32_t handle, int32_t block, int32_t value) = 0;
  virtual int32_t M1Decrement(int32_t handle, int32_t block, int32_t value) = 0;
  virtual int32_t M1Transfer(int32_t handle, int32_t block) = 0;
  virtual int32_t M1Restore(int32_t handle, int32_t block) = 0;

  virtual int32_t PadLoadMainKey(int32_t handle, int32_t a, int32_t b, int32_t c) = 0;
  virtual int32_t PadLoadWorkKey(int32_t handle, int32_t keyType, int32_t a, int32_t b, const char* keyHex) = 0;
  virtual int32_t PadSelectWorkKey(int32_t handle, int32_t a, int32_t b) = 0;
  virtual int32_t PadSetPinLength(int32_t handle, int32_t length) = 0;
  virtual int32_t PadSetTimeout(int32_t handle, int32_t seconds) = 0;
  virtual int32_t PadReadPlainPin(int32_t handle, int32_t capacity, char* pinText) = 0;
  virtual int32_t PadReadPinBlock(int32_t handle, int32_t a, int32_t b, char* pinHex) = 0;
  virtual int32_t PadSetMode(int32_t mode) = 0;

  virtual int32_t IdSetPhotoPath(const char* folder) = 0;
  virtual int32_t IdReadCard(int32_t handle, uint8_t* workArea) = 0;
  virtual int32_t IdGetCardInfo(int32_t handle, int32_t item, char* text) = 0;
  virtual int32_t IdFileToBase64(const char* path, char* base64) = 0;
  virtual int32_t IdDeleteOutputFile() = 0;
  virtual int32_t IdDeleteAllPicture() = 0;

  virtual int32_t ReaderQrCode(int32_t handle, int32_t scanParam, char* text) = 0;
  virtual int32_t ScannerOpen(int32_t port, int32_t baud) = 0;
  virtual int32_t ScannerBacklight(int32_t handle, int32_t on) = 0;
  virtual int32_t ScannerQrCode(int32_t handle, int32_t scanParam, char* text) = 0;
  virtual int32_t ScannerClose(int32_t handle) = 0;
};

}  // namespace device

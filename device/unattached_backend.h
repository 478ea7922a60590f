// A reader that is not there: every open fails and every operation reports
// failure. Chosen by "backend=none", and used when a profile cannot be loaded.
#pragma once

#include "backend.h"

namespace device {

class UnattachedBackend final : public DeviceBackend {
 public:
  bool HasOpenHandles() const override { return false; }

  int32_t Open(int32_t, int32_t) override { return kOpenFailure; }
  int32_t Close(int32_t) override { return kStandInFailure; }
  int32_t Beep(int32_t, int32_t, int32_t, int32_t) override { return kStandInFailure; }

  int32_t RfActivate(int32_t, int32_t, uint8_t*, uint8_t*, size_t, uint8_t*) override { return kStandInFailure; }
  int32_t RfTransceive(int32_t, const uint8_t*, int32_t, uint8_t*, size_t, uint16_t*) override {
    return kStandInFailure;
  }
  int32_t RfHaltCpu(int32_t) override { return kStandInFailure; }
  int32_t RfFind(int32_t, int32_t, uint8_t*) override { return kStandInFailure; }
  int32_t RfHalt(int32_t) override { return kStandInFailure; }

  int32_t SamReset(int32_t, int32_t, int32_t, uint8_t*, size_t, uint8_t*) override { return kStandInFailure; }
  int32_t SamTransceive(int32_t, int32_t, const uint8_t*, int32_t, uint8_t*, size_t, uint16_t*) override {
    return kStandInFailure;
  }
  int32_t SamRelease(int32_t, int32_t) override { return kStandInFailure; }

  int32_t M1Authenticate(int32_t, int32_t, int32_t, const uint8_t*) override { return kStandInFailure; }
  int32_t M1Read(int32_t, int32_t, uint8_t*) override { return kStandInFailure; }
  int32_t M1Write(int32_t, int32_t, const uint8_t*) override { return kStandInFailure; }
  int32_t M1InitValue(int32_t, int32_t, int32_t) override { return kStandInFailure; }
  int32_t M1ReadValue(int32_t, int32_t, int32_t*) override { return kStandInFailure; }
  int32_t M1Increment(int32_t, int32_t, int32_t) override { return kStandInFailure; }
  int32_t M1Decrement(int32_t, int32_t, int32_t) override { return kStandInFailure; }
  int32_t M1Transfer(int32_t, int32_t) override { return kStandInFailure; }
  int32_t M1Restore(int32_t, int32_t) override { return kStandInFailure; }

  int32_t PadLoadMainKey(int32_t, int32_t, int32_t, int32_t) override { return kStandInFailure; }
  int32_t PadLoadWorkKey(int32_t, int32_t, int32_t, int32_t, const char*) override { return kStandInFailure; }
  int32_t PadSelectWorkKey(int32_t, int32_t, int32_t) override { return kStandInFailure; }
  int32_t PadSetPinLength(int32_t, int32_t) override { return kStandInFailure; }
  int32_t PadSetTimeout(int32_t, int32_t) override { return kStandInFailure; }
  int32_t PadReadPlainPin(int32_t, int32_t, char*) override { return kStandInFailure; }
  int32_t PadReadPinBlock(int32_t, int32_t, int32_t, char*) override { return kStandInFailure; }
  int32_t PadSetMode(int32_t) override { return kStandInFailure; }

  int32_t IdSetPhotoPath(const char*) override { return kStandInFailure; }
  int32_t IdReadCard(int32_t, uint8_t*) override { return kStandInFailure; }
  int32_t IdGetCardInfo(int32_t, int32_t, char*) override { return kStandInFailure; }
  int32_t IdFileToBase64(const char*, char*) override { return -1; }
  int32_t IdDeleteOutputFile() override { return kStandInFailure; }
  int32_t IdDeleteAllPicture() override { return kStandInFailure; }

  int32_t ReaderQrCode(int32_t, int32_t, char*) override { return -1; }
  int32_t ScannerOpen(int32_t, int32_t) override { return 0; }  // no scanner
  int32_t ScannerBacklight(int32_t, int32_t) override { return -1; }
  int32_t ScannerQrCode(int32_t, int32_t, char*) override { return -1; }
  int32_t ScannerClose(int32_t) override { return -1; }
};

}  // namespace device

// The driver under test: a fresh copy loaded for every test beside the
// scripted fake device libraries, its entry points looked up by name, and
// helpers to script the fakes and read back what the driver called.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "fake_device_script.h"
#include "readerdrv_exports.h"
#include "test_support.h"

namespace devops {
// Prints an operation by its exported name.
std::ostream& operator<<(std::ostream& out, Operation op);
}  // namespace devops

namespace drvtest {

// The handle the fake reader's open answers unless a test scripts another.
constexpr int32_t kFakeHandle = 0x55;

struct DriverApi {
  decltype(&Reader_Init) init;
  decltype(&Reader_Exit) exit;
  decltype(&Reader_LoadKey) loadKey;
  decltype(&Reader_Request) request;
  decltype(&Reader_Request) anticoll;
  decltype(&Reader_Request) select;
  decltype(&Reader_SearchCard) searchCard;
  decltype(&Reader_SearchCard1) searchCard1;
  decltype(&Reader_Authentication) authentication;
  decltype(&Reader_Reset) reset;
  decltype(&Reader_Read) read;
  decltype(&Reader_Write) write;
  decltype(&Reader_Halt) halt;
  decltype(&Reader_Initval) initval;
  decltype(&Reader_Readval) readval;
  decltype(&Reader_Increment) increment;
  decltype(&Reader_Decrement) decrement;
  decltype(&Reader_Restore) restore;
  decltype(&Reader_Transfer) transfer;
  decltype(&Reader_Beep) beep;
  decltype(&Reader_Reset) configCard;
  decltype(&Reader_SetCpuPara) setCpuPara;
  decltype(&Reader_ProReset) proReset;
  decltype(&Reader_ProHalt) proHalt;
  decltype(&Reader_ProCpuCommand) proCpuCommand;
  decltype(&Reader_CpuReset) cpuReset;
  decltype(&Reader_CpuApdu) cpuApdu;
  decltype(&Reader_RemoveCard) removeCard;
  decltype(&Reader_DownloadMainKey) downloadMainKey;
  decltype(&Reader_DownloadUserKey) downloadUserKey;
  decltype(&Reader_GetPlanPin) getPlanPin;
  decltype(&Reader_GetEnPin) getEnPin;
  decltype(&Reader_Config) config;
  decltype(&Reader_GetPIDInfo) getPidInfo;
  decltype(&Reader_GetQrInfo) getQrInfo;
};

// ---- Scripted answers ------------------------------------------------------------
FakeAnswer Status(int32_t result);
// Bytes written to the output buffer and reported as its length.
FakeAnswer Bytes(std::initializer_list<uint8_t> data, int32_t result = 0);
FakeAnswer Bytes(const std::vector<uint8_t>& data, int32_t result = 0);
// A text written with its NUL.
FakeAnswer Text(std::string_view text, int32_t result = 0);
FakeAnswer Serial(const std::vector<uint8_t>& serial, int32_t result = 0);
void Script(FakeOp op, const FakeAnswer& answer);
void ScriptDefault(FakeOp op, const FakeAnswer& answer);

// ---- Recorded calls ------------------------------------------------------------------
std::vector<FakeCall> Calls();
std::vector<FakeOp> Ops();
std::vector<FakeCall> CallsOf(FakeOp op);
std::vector<int32_t> ArgsOf(const FakeCall& call);
std::vector<uint8_t> BytesOf(const FakeCall& call);
// A text argument as recorded, without its NUL.
std::string TextOf(const FakeCall& call);

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  testsupport::ScratchDirectory& scratch() { return *scratch_; }
  const DriverApi& drv() const { return api_; }
  // Looks up any export by name (for the second names and the export checks).
  void* Lookup(const char* name) const;

 private:
  std::unique_ptr<testsupport::ScratchDirectory> scratch_;
  std::unique_ptr<testsupport::LoadedLibrary> library_;
  DriverApi api_ = {};
};

}  // namespace drvtest

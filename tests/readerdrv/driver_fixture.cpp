/*
 * Loads the driver library for a test, fills a table of its entry points, and builds and reads the
 * records exchanged with the fake devices. A test scripts answers, calls the driver through the
 * table, then reads the calls back as copies of the fake's log. Scripts and log belong to the fake
 * and are shared by the whole process, so SetUp resets them, and a test that loops over cases
 * resets them again.
 */
#include "driver_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

namespace devops {
// Lives in the enum's namespace so that argument-dependent lookup finds it when a failed check
// prints an operation.
std::ostream& operator<<(std::ostream& out, Operation op) {
  // Count and values above it have no name and are printed as numbers.
  if (op < Operation::Count) return out << OperationName(op);
  return out << "op " << static_cast<int>(op);
}
}  // namespace devops

namespace drvtest {

FakeAnswer Status(int32_t result) {
  FakeAnswer answer = {};
  answer.result = result;
  // Tells an answer without data apart from Bytes of an empty vector, which sets 0.
  answer.dataLength = -1;
  return answer;
}

FakeAnswer Bytes(const std::vector<uint8_t>& data, int32_t result) {
  FakeAnswer answer = Status(result);
  answer.dataLength = static_cast<int32_t>(data.size());
  answer.reportedLength = answer.dataLength;
  // An empty vector may return a null pointer, which memcpy must not be given even for zero bytes.
  // The data has to fit answer.data.
  if (!data.empty()) std::memcpy(answer.data, data.data(), data.size());
  return answer;
}

FakeAnswer Bytes(std::initializer_list<uint8_t> data, int32_t result) {
  return Bytes(std::vector<uint8_t>(data), result);
}

FakeAnswer Text(std::string_view text, int32_t result) {
  std::vector<uint8_t> data(text.begin(), text.end());
  // The NUL counts as data, so the text "1" is two bytes long, also in the reported length.
  data.push_back(0);
  return Bytes(data, result);
}

FakeAnswer Serial(const std::vector<uint8_t>& serial, int32_t result) {
  FakeAnswer answer = Status(result);
  std::copy(serial.begin(), serial.end(), answer.serial);
  return answer;
}

void Script(FakeOp op, const FakeAnswer& answer) { FakeDevice_Push(op, &answer); }
void ScriptDefault(FakeOp op, const FakeAnswer& answer) { FakeDevice_SetDefault(op, &answer); }

std::vector<FakeCall> Calls() {
  std::vector<FakeCall> calls(FakeDevice_CallCount());
  // Copies each record, so the result stays valid after a reset of the fake.
  for (size_t i = 0; i < calls.size(); ++i) FakeDevice_GetCall(static_cast<int32_t>(i), &calls[i]);
  return calls;
}

std::vector<FakeOp> Ops() {
  std::vector<FakeOp> ops;
  for (const FakeCall& call : Calls()) ops.push_back(call.op);
  return ops;
}

std::vector<FakeCall> CallsOf(FakeOp op) {
  std::vector<FakeCall> calls;
  for (const FakeCall& call : Calls())
    if (call.op == op) calls.push_back(call);
  return calls;
}

// The two pointers select the iterator-range constructor, not a list of two values.
std::vector<int32_t> ArgsOf(const FakeCall& call) { return {call.args, call.args + call.argCount}; }

std::vector<uint8_t> BytesOf(const FakeCall& call) { return {call.bytes, call.bytes + call.byteCount}; }

std::string TextOf(const FakeCall& call) {
  // The search for the NUL stops at the recorded byte count, so a text recorded without one is not
  // read past its end.
  return std::string(reinterpret_cast<const char*>(call.bytes), strnlen(reinterpret_cast<const char*>(call.bytes), call.byteCount));
}

void DriverTest::SetUp() {
  scratch_ = std::make_unique<testsupport::ScratchDirectory>();
  FakeDevice_Reset();
  // A fresh load per test: the driver's state starts as a loaded library's.
  const std::string path = (testsupport::ProgramDirectory() / testsupport::LibraryFileName("readerdrv")).string();
  library_ = std::make_unique<testsupport::LoadedLibrary>(path);
  // A fatal failure in SetUp keeps the test body from running with an empty table.
  ASSERT_TRUE(library_->loaded()) << path;
  // The field's own type decides the type of the lookup. A failed check leaves just this lambda,
  // so the remaining names are still tried and reported.
  auto get = [this](auto& slot, const char* name) {
    slot = library_->Get<std::remove_reference_t<decltype(slot)>>(name);
    ASSERT_NE(slot, nullptr) << name;
  };
  get(api_.init, "Reader_Init");
  get(api_.exit, "Reader_Exit");
  get(api_.loadKey, "Reader_LoadKey");
  get(api_.request, "Reader_Request");
  get(api_.anticoll, "Reader_Anticoll");
  get(api_.select, "Reader_Select");
  get(api_.searchCard, "Reader_SearchCard");
  get(api_.searchCard1, "Reader_SearchCard1");
  get(api_.authentication, "Reader_Authentication");
  get(api_.reset, "Reader_Reset");
  get(api_.read, "Reader_Read");
  get(api_.write, "Reader_Write");
  get(api_.halt, "Reader_Halt");
  get(api_.initval, "Reader_Initval");
  get(api_.readval, "Reader_Readval");
  get(api_.increment, "Reader_Increment");
  get(api_.decrement, "Reader_Decrement");
  get(api_.restore, "Reader_Restore");
  get(api_.transfer, "Reader_Transfer");
  get(api_.beep, "Reader_Beep");
  get(api_.configCard, "Reader_Config_Card");
  get(api_.setCpuPara, "Reader_SetCpuPara");
  get(api_.proReset, "Reader_ProReset");
  get(api_.proHalt, "Reader_ProHalt");
  get(api_.proCpuCommand, "Reader_ProCpuCommand");
  get(api_.cpuReset, "Reader_CpuReset");
  get(api_.cpuApdu, "Reader_CpuApdu");
  get(api_.removeCard, "Reader_RemoveCard");
  get(api_.downloadMainKey, "Reader_DownloadMainKey");
  get(api_.downloadUserKey, "Reader_DownloadUserKey");
  get(api_.getPlanPin, "Reader_GetPlanPin");
  get(api_.getEnPin, "Reader_GetEnPin");
  get(api_.config, "Reader_Config");
  get(api_.getPidInfo, "Reader_GetPIDInfo");
  get(api_.getQrInfo, "Reader_GetQrInfo");
}

void DriverTest::TearDown() {
  // The driver is released before the scratch directory it was loaded beside.
  library_.reset();
  scratch_.reset();
}

// Untyped, so that the addresses behind two names can be compared.
void* DriverTest::Lookup(const char* name) const { return library_->Get<void*>(name); }

}  // namespace drvtest

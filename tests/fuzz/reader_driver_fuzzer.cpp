// Device answers into the reader driver: the driver loaded beside the
// scripted fake device libraries, whose every answer (status, bytes, reported
// lengths) comes from the input, and every entry point called with caller
// buffers of exactly the sizes callers are promised (heap blocks, so that the
// address sanitizer sees any write past them). Properties:
//   - every result is 0 or positive, a listed code or a card status word's code;
//   - the answer-to-reset entry points never report more than 100 bytes;
//   - an entry point that opens the reader for itself (no handle given)
//     closes every handle it opened, and one given a handle opens nothing
//     and closes nothing; a scanner it opened is closed as well.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_device_script.h"
#include "fuzz_check.h"
#include "fuzz_symbols.h"
#include "listed_codes.h"
#include "library.h"
#include "readerdrv_exports.h"

namespace {

// Both handles are set once in LLVMFuzzerInitialize and stay loaded for the whole run. Each input
// therefore starts from whatever state the driver kept from the one before, while g_reset is
// called on the fakes first.
plat::LibraryHandle g_driver;
plat::LibraryHandle g_script;

using fuzzing::Find;
// decltype takes the signature from the export header without linking to the driver, and #name
// turns the same token into the symbol looked up. The lookup happens at each use, so g_driver must
// be loaded before CallOne runs.
#define DRIVER(name) Find<decltype(&name)>(g_driver, #name)

// Upper bound on the answers drawn for one input, whatever operations they go to.
constexpr int kMostAnswers = 48;
// Open results are compared as unsigned numbers: up to and including this value they count as
// handles, above it as failures. So -1 (0xFFFFFFFF) is a failed open, while -256 (0xFFFFFF00)
// still counts as a handle. It is also the lower end of the range from which QueueAnswers draws
// its small negative results.
constexpr uint32_t kOpenFailsAbove = 0xFFFFFF00u;
// Has two uses that must agree: the result DeviceCalls assumes for an open with no queued answer
// left, and the handle passed to the driver when the input chooses to give one.
constexpr int32_t kFakeDefaultHandle = 0x55;
constexpr size_t kResponseSize = kFakeDataCapacity;  // what the fake may write into a response

// Resolved once at set-up and used for every input. They drive the fake's answer queues and read
// back its log of calls.
decltype(&FakeDevice_Reset) g_reset;
decltype(&FakeDevice_Push) g_push;
decltype(&FakeDevice_CallCount) g_callCount;
decltype(&FakeDevice_GetCall) g_getCall;

// The answers queued per operation, to tell afterwards what each call got.
std::array<std::vector<int32_t>, static_cast<size_t>(FakeOp::Count)> g_queued;

// Fills the fake's queues and g_queued in step. The copy is needed because DeviceCalls takes each
// call's result from g_queued, so an answer pushed to one side alone would shift every later
// result of that operation.
void QueueAnswers(FuzzedDataProvider& in) {
  for (auto& q : g_queued) q.clear();
  for (int i = 0; i < kMostAnswers && in.remaining_bytes() > 0; ++i) {
    const auto op = static_cast<FakeOp>(in.ConsumeIntegralInRange<int32_t>(0, static_cast<int32_t>(FakeOp::Count) - 1));
    FakeAnswer a = {};
    // Four shapes of result, so that the interesting ones come up often: plain success, a small
    // positive number up to 65535, one of the 256 highest unsigned values (-256 to -1 as signed),
    // or any 32-bit number.
    switch (in.ConsumeIntegralInRange(0, 3)) {
      case 0: a.result = 0; break;
      case 1: a.result = in.ConsumeIntegralInRange<int32_t>(1, 0xFFFF); break;
      case 2: a.result = static_cast<int32_t>(in.ConsumeIntegralInRange<uint32_t>(kOpenFailsAbove, 0xFFFFFFFFu)); break;
      default: a.result = in.ConsumeIntegral<int32_t>(); break;
    }
    // ConsumeBytes returns fewer bytes than asked for once the input runs low, so the code below
    // uses bytes.size() and not the length drawn. The copy into a.data stays within
    // kFakeDataCapacity, and the rest of it remains zero.
    const std::vector<uint8_t> bytes = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<size_t>(0, kFakeDataCapacity));
    a.dataLength = in.ConsumeBool() ? -1 : static_cast<int32_t>(bytes.size());
    if (!bytes.empty()) std::memcpy(a.data, bytes.data(), bytes.size());
    // Half the time the reported length has nothing to do with the bytes supplied and may reach
    // 65535, which shows whether the driver relies on a device's length without checking it
    // against its own buffers.
    a.reportedLength = in.ConsumeBool() ? static_cast<int32_t>(bytes.size()) : in.ConsumeIntegralInRange<int32_t>(0, 0xFFFF);
    for (uint8_t& b : a.serial) b = in.ConsumeIntegral<uint8_t>();
    a.value = in.ConsumeIntegral<int32_t>();
    auto& queue = g_queued[static_cast<size_t>(op)];
    // An answer past the sixteenth for one operation is dropped from both the fake and the copy,
    // though its input bytes are already used up.
    if (queue.size() < 16) {
      g_push(op, &a);
      queue.push_back(a.result);
    }
  }
}

// Always returns exactly size bytes: when the input is exhausted the resize pads with zeros.
// Without it a driver reading a full 16-byte block could run off a shorter vector, and the fault
// would be the harness's own.
std::vector<uint8_t> Bytes(FuzzedDataProvider& in, size_t size) {
  std::vector<uint8_t> b = in.ConsumeBytes<uint8_t>(size);
  b.resize(size);
  return b;
}

std::string Text(FuzzedDataProvider& in, size_t longest) { return in.ConsumeRandomLengthString(longest); }

// Calls one entry point chosen by the input; returns its result and whether
// it takes part in the per-call device session.
int32_t CallOne(FuzzedDataProvider& in, int32_t handle, bool* perCallSession) {
  *perCallSession = false;
  // Drawn before the choice of entry point and used for whatever integer arguments it takes. They
  // span the full 32-bit range, negative values included.
  const int32_t a = in.ConsumeIntegral<int32_t>();
  const int32_t b = in.ConsumeIntegral<int32_t>();
  // Paired labels give an alternative double weight: 4 and 5 share the card search, 20 and 21 the
  // card commands. Only 31 reaches the default branch.
  switch (in.ConsumeIntegralInRange(0, 31)) {
    // The handle returned is not carried over to later calls, which go on using the one chosen for
    // the input. perCallSession stays false here, since this call may rightly leave a reader open.
    case 0: return DRIVER(Reader_Init)();
    case 1: return DRIVER(Reader_Exit)(handle);
    case 2: {
      std::vector<uint8_t> key = Bytes(in, 6);
      return DRIVER(Reader_LoadKey)(handle, a, b, key.data());
    }
    case 3: return DRIVER(Reader_Request)(handle, a, b);
    case 4:
    case 5: {
      // A single integer on the heap, so that a write wider than four bytes is caught too.
      auto serial = std::make_unique<int32_t>(0);
      return in.ConsumeBool() ? DRIVER(Reader_SearchCard)(handle, a, serial.get())
                              : DRIVER(Reader_SearchCard1)(handle, a, serial.get());
    }
    case 6: return DRIVER(Reader_Authentication)(handle, a, b);
    case 7: {
      std::vector<uint8_t> block(16);
      return DRIVER(Reader_Read)(handle, a, block.data());
    }
    case 8: {
      std::vector<uint8_t> block = Bytes(in, 16);
      return DRIVER(Reader_Write)(handle, a, block.data());
    }
    case 9: return DRIVER(Reader_Halt)(handle);
    case 10: return DRIVER(Reader_Initval)(handle, a, b);
    case 11: {
      auto value = std::make_unique<int32_t>(0);
      return DRIVER(Reader_Readval)(handle, a, value.get());
    }
    case 12: return DRIVER(Reader_Increment)(handle, a, b);
    case 13: return DRIVER(Reader_Decrement)(handle, a, b);
    case 14: return DRIVER(Reader_Restore)(handle, a);
    case 15: return DRIVER(Reader_Transfer)(handle, a);
    case 16: return DRIVER(Reader_Beep)(handle, a);
    case 17: return DRIVER(Reader_SetCpuPara)(handle, a, 0, b);
    case 18: {
      std::vector<uint8_t> answer(100);
      const int32_t n = DRIVER(Reader_ProReset)(handle, answer.data());
      FUZZ_CHECK(n <= 100, "the contactless answer to reset fits 100 bytes");
      return n;
    }
    case 19: return DRIVER(Reader_ProHalt)(handle);
    case 20:
    case 21: {
      // At least one byte, so that command.data() points at real storage and the length passed is
      // never zero.
      std::vector<uint8_t> command = Bytes(in, in.ConsumeIntegralInRange<size_t>(1, 261));
      std::vector<uint8_t> response(kResponseSize);
      const int32_t length = static_cast<int32_t>(command.size());
      // The two entry points take the command and its length in opposite order.
      const int32_t n = in.ConsumeBool()
                            ? DRIVER(Reader_ProCpuCommand)(handle, command.data(), length, response.data())
                            : DRIVER(Reader_CpuApdu)(handle, a, length, command.data(), response.data());
      // A successful result counts the two status bytes, so 0 and 1 are violations as well as
      // anything longer than the buffer.
      FUZZ_CHECK(n < 0 || (n >= 2 && static_cast<size_t>(n) <= response.size()), "a response holds its status word");
      return n;
    }
    case 22: {
      std::vector<uint8_t> answer(100);
      const int32_t n = DRIVER(Reader_CpuReset)(handle, a, answer.data());
      FUZZ_CHECK(n <= 100, "a contact answer to reset fits 100 bytes");
      return n;
    }
    case 23: return DRIVER(Reader_RemoveCard)(handle, a);
    // The flag is set before the call, and it makes CheckSessions apply the open and close rules
    // to this entry point.
    case 24: *perCallSession = true; return DRIVER(Reader_DownloadMainKey)(handle, a, b, in.ConsumeIntegral<int32_t>());
    case 25: {
      *perCallSession = true;
      std::vector<uint8_t> key = Bytes(in, 16);
      return DRIVER(Reader_DownloadUserKey)(handle, a, b, in.ConsumeIntegral<int32_t>(), key.data());
    }
    case 26: {
      *perCallSession = true;
      std::vector<char> pin(7);
      return DRIVER(Reader_GetPlanPin)(handle, a, pin.data());
    }
    case 27: {
      *perCallSession = true;
      std::vector<uint8_t> block(9);
      return DRIVER(Reader_GetEnPin)(handle, a, b, in.ConsumeIntegral<int32_t>(), in.ConsumeIntegral<int32_t>(),
                                     block.data());
    }
    case 28: {
      std::string t1 = Text(in, 16), t2 = Text(in, 16), t3 = Text(in, 16);
      return DRIVER(Reader_Config)(a, b, in.ConsumeIntegral<int32_t>(), t1.c_str(), t2.c_str(),
                                   in.ConsumeIntegral<int32_t>(), t3.c_str(), in.ConsumeIntegral<int32_t>());
    }
    case 29: {
      *perCallSession = true;
      const std::string folder = Text(in, 120);
      // Each field has a heap block of its own, so an overrun of one is reported instead of
      // landing unnoticed in the next.
      std::vector<char> i0(31), i1(4), i2(10), i3(9), i4(100), i5(19), i6(80), i8(9), photo(kFakeDataCapacity);
      return DRIVER(Reader_GetPIDInfo)(handle, folder.c_str(), i0.data(), i1.data(), i2.data(), i3.data(), i4.data(),
                                       i5.data(), i6.data(), i8.data(), photo.data());
    }
    case 30: {
      *perCallSession = true;
      std::vector<char> text(1024);
      return DRIVER(Reader_GetQrInfo)(handle, a, text.data());
    }
    default: return DRIVER(Reader_Reset)(handle, a);
  }
}

// What each device call of this entry point answered: the queued answer, or
// the fake's default once the queue is used up.
struct DeviceCall {
  FakeCall call;
  int32_t result;
};

// Pairs the calls logged since index from with their results, counting per operation how many
// queued answers are used up. With 0 and -1 queued for DevOpen, three opens get 0, -1 and then the
// default 0x55. The caller keeps used across all entry points of one input, because the fake's
// queues run on across them too.
std::vector<DeviceCall> DeviceCalls(std::array<size_t, static_cast<size_t>(FakeOp::Count)>& used, int32_t from) {
  std::vector<DeviceCall> calls;
  for (int32_t i = from; i < g_callCount(); ++i) {
    FakeCall c;
    g_getCall(i, &c);
    const size_t op = static_cast<size_t>(c.op);
    int32_t result = c.op == FakeOp::DevOpen ? kFakeDefaultHandle : 0;
    if (used[op] < g_queued[op].size()) result = g_queued[op][used[op]++];
    calls.push_back({c, result});
  }
  return calls;
}

// Replays the log, adding each successful open and removing one entry per close. Lists are used
// and not sets because the fake may return the same value twice: two opens answered 0x55 need two
// closes.
void CheckSessions(const std::vector<DeviceCall>& calls, int32_t handle, bool perCallSession) {
  std::vector<int32_t> open;
  std::vector<int32_t> scanners;
  for (const DeviceCall& d : calls) {
    switch (d.call.op) {
      case FakeOp::DevOpen:
        // Zero or a negative handle means that none was given, which is the only case where such
        // an entry point may open a reader.
        FUZZ_CHECK(!perCallSession || handle <= 0, "a given handle is used, not a new one opened");
        if (static_cast<uint32_t>(d.result) <= kOpenFailsAbove) open.push_back(d.result);
        break;
      case FakeOp::DevClose: {
        const int32_t h = d.call.args[0];
        FUZZ_CHECK(!perCallSession || handle <= 0 || h != handle, "a handle the caller gave is not closed");
        for (size_t i = 0; i < open.size(); ++i)
          if (open[i] == h) {
            open.erase(open.begin() + static_cast<long>(i));
            break;
          }
        break;
      }
      case FakeOp::ScannerOpen:
        // Here only a positive result is a handle, so an answer of 0 leaves nothing to close,
        // unlike DevOpen, where 0 counts as open.
        if (d.result > 0) scanners.push_back(d.result);
        break;
      case FakeOp::ScannerClose:
        for (size_t i = 0; i < scanners.size(); ++i)
          if (scanners[i] == d.call.args[0]) {
            scanners.erase(scanners.begin() + static_cast<long>(i));
            break;
          }
        break;
      default: break;
    }
  }
  // Limited to the per-call entry points, since Reader_Init may leave its reader open. Scanners
  // must be closed after every entry point.
  if (perCallSession) FUZZ_CHECK(open.empty(), "every reader handle opened for one call is closed");
  FUZZ_CHECK(scanners.empty(), "every scanner opened is closed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The driver reads port and speed from the configuration; the fakes take
  // any, so none is written (an empty Windows directory of our own).
  char folder[] = "/tmp/reader_driver_fuzz_XXXXXX";
  // mkdtemp fills in the X characters in place, so folder holds the real path when setenv copies
  // it. This comes before the driver is loaded, so the driver cannot see the machine's own
  // setting.
  if (mkdtemp(folder) == nullptr || setenv("WINDIR", folder, 1) != 0) return 1;
  g_script = plat::OpenLibrary(FAKE_DEVICE_SCRIPT_LIBRARY);
  g_driver = plat::OpenLibrary(DRIVER_LIBRARY);
  if (g_script == nullptr || g_driver == nullptr) {
    std::fprintf(stderr, "fuzz set-up: cannot load %s or %s\n", FAKE_DEVICE_SCRIPT_LIBRARY, DRIVER_LIBRARY);
    std::exit(1);
  }
  g_reset = Find<decltype(&FakeDevice_Reset)>(g_script, "FakeDevice_Reset");
  g_push = Find<decltype(&FakeDevice_Push)>(g_script, "FakeDevice_Push");
  g_callCount = Find<decltype(&FakeDevice_CallCount)>(g_script, "FakeDevice_CallCount");
  g_getCall = Find<decltype(&FakeDevice_GetCall)>(g_script, "FakeDevice_GetCall");
  return 0;
}

// The order matters: the fake is reset, all answers are queued, and only then do the entry points
// run, all drawing on one input. An exhausted input yields the lowest value of each range, so an
// empty one makes a single Reader_Init call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  g_reset();
  // Either no handle (-2 to 0) or the value the fake itself gives for an open by default.
  const int32_t handle = in.ConsumeBool() ? in.ConsumeIntegralInRange<int32_t>(-2, 0) : kFakeDefaultHandle;
  const int calls = in.ConsumeIntegralInRange(1, 4);
  QueueAnswers(in);
  std::array<size_t, static_cast<size_t>(FakeOp::Count)> used = {};
  for (int i = 0; i < calls; ++i) {
    // The fake's log grows over the whole input, so this marks where the current entry point's
    // calls begin.
    const int32_t before = g_callCount();
    bool perCallSession = false;
    const int32_t result = CallOne(in, handle, &perCallSession);
    // Both lists are needed: a contact card answering 20 00 gives -(300000 + 8192) = -308192,
    // which the catalogue lacks but the status-word rule accepts. A result such as -5 is in
    // neither and fails.
    FUZZ_CHECK(result >= 0 || fuzzing::IsListedCode(result) || fuzzing::IsStatusWordCode(result),
               "every result is 0, a count, a handle, a listed code or a card's status word");
    CheckSessions(DeviceCalls(used, before), handle, perCallSession);
  }
  return 0;
}

// Which entry points empty the calling thread's message queue: a quit request
// posted before the call is gone afterwards exactly when the entry point pumps.
#include <windows.h>

#include <array>
#include <functional>

#include "driver_fixture.h"

namespace drvtest {
namespace {

// PM_NOREMOVE leaves the request in the queue, so asking does not change the answer and a test may
// ask before and after the driver call.
bool QuitWaiting() {
  MSG msg;
  return PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

// Throws away whatever is posted, a quit request included, without dispatching it. PeekMessageA
// returns at once when the queue is empty, where GetMessage would wait.
void DrainQueue() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST_F(DriverTest, PostedQuitIsConsumedExactlyByPumpingEntryPoints) {
  // These buffers are static so that lambdas without captures can use them. Their contents are
  // never looked at, which is why several calls and several outputs of one call may share them.
  static std::array<uint8_t, 300> buffer;
  static std::array<char, 1100> text;
  static std::array<char, 200> info;
  static int32_t serial;
  using Call = std::function<void(const DriverApi&)>;
  // The last member says whether the entry point is expected to pump. Call returns nothing, so the
  // driver's results are dropped: the test looks at the queue alone.
  const std::tuple<const char*, Call, bool> kCases[] = {
      {"Reader_Init", [](const DriverApi& d) { d.init(); }, true},
      {"Reader_Exit", [](const DriverApi& d) { d.exit(1); }, true},
      {"Reader_LoadKey", [](const DriverApi& d) { d.loadKey(1, 0, 0, buffer.data()); }, true},
      {"Reader_SearchCard", [](const DriverApi& d) { d.searchCard(1, 1, &serial); }, true},
      {"Reader_SearchCard1", [](const DriverApi& d) { d.searchCard1(1, 1, &serial); }, true},
      {"Reader_Authentication", [](const DriverApi& d) { d.authentication(1, 0, 0); }, true},
      {"Reader_Read", [](const DriverApi& d) { d.read(1, 0, buffer.data()); }, true},
      {"Reader_Write", [](const DriverApi& d) { d.write(1, 0, buffer.data()); }, true},
      {"Reader_Halt", [](const DriverApi& d) { d.halt(1); }, true},
      {"Reader_Initval", [](const DriverApi& d) { d.initval(1, 0, 0); }, true},
      {"Reader_Readval", [](const DriverApi& d) { d.readval(1, 0, &serial); }, true},
      {"Reader_Increment", [](const DriverApi& d) { d.increment(1, 0, 0); }, true},
      {"Reader_Decrement", [](const DriverApi& d) { d.decrement(1, 0, 0); }, true},
      {"Reader_Restore", [](const DriverApi& d) { d.restore(1, 0); }, true},
      {"Reader_Transfer", [](const DriverApi& d) { d.transfer(1, 0); }, true},
      {"Reader_Beep", [](const DriverApi& d) { d.beep(1, 5); }, true},
      {"Reader_ProReset", [](const DriverApi& d) { d.proReset(1, buffer.data()); }, true},
      {"Reader_ProHalt", [](const DriverApi& d) { d.proHalt(1); }, true},
      {"Reader_ProCpuCommand", [](const DriverApi& d) { d.proCpuCommand(1, buffer.data(), 5, buffer.data()); },
       true},
      {"Reader_CpuReset", [](const DriverApi& d) { d.cpuReset(1, 2, buffer.data()); }, true},
      {"Reader_CpuApdu", [](const DriverApi& d) { d.cpuApdu(1, 2, 5, buffer.data(), buffer.data()); }, true},
      {"Reader_RemoveCard", [](const DriverApi& d) { d.removeCard(1, 2); }, true},
      {"Reader_GetPIDInfo",
       [](const DriverApi& d) {
         // One buffer serves all eight text outputs, as only the pumping matters here.
         d.getPidInfo(1, "dir", info.data(), info.data(), info.data(), info.data(), info.data(), info.data(),
                      info.data(), info.data(), text.data());
       },
       true},
      {"Reader_GetQrInfo", [](const DriverApi& d) { d.getQrInfo(1, 20, text.data()); }, true},
      {"Reader_SetCpuPara", [](const DriverApi& d) { d.setCpuPara(1, 2, 0, 20); }, false},
      {"Reader_Config", [](const DriverApi& d) { d.config(0, 0, 0, "", "", 0, "", 0); }, false},
      {"Reader_Request", [](const DriverApi& d) { d.request(0, 0, 0); }, false},
      {"Reader_Reset", [](const DriverApi& d) { d.reset(1, 10); }, false},
      {"Reader_DownloadMainKey", [](const DriverApi& d) { d.downloadMainKey(1, 0, 0, 0); }, false},
      {"Reader_DownloadUserKey", [](const DriverApi& d) { d.downloadUserKey(1, 0, 0, 0, buffer.data()); }, false},
      {"Reader_GetPlanPin", [](const DriverApi& d) { d.getPlanPin(1, 0, text.data()); }, false},
      {"Reader_GetEnPin", [](const DriverApi& d) { d.getEnPin(1, 0, 0, 0, 0, buffer.data()); }, false},
  };
  for (const auto& [name, call, pumps] : kCases) {
    SCOPED_TRACE(name);
    // Each round starts from an empty queue, since an entry point that does not pump leaves its
    // quit request behind for the next one. The request belongs to the calling thread's queue, so
    // the driver has to be called on this same thread.
    DrainQueue();
    PostQuitMessage(0);
    // Without this check, a request that never arrived would look like one that the entry point
    // had consumed.
    ASSERT_TRUE(QuitWaiting());
    call(drv());
    EXPECT_EQ(QuitWaiting(), !pumps);
  }
  // The last cases do not pump, so their quit request is still waiting and would otherwise reach
  // later tests on this thread.
  DrainQueue();
}

// A failed open returns before the pump.
TEST_F(DriverTest, InitDoesNotPumpAfterAFailedOpen) {
  // With a working open, init does consume the request, as the table above expects. Here the open
  // fails, init returns its code and the request must still be there.
  Script(FakeOp::DevOpen, Status(-1));
  DrainQueue();
  PostQuitMessage(0);
  EXPECT_EQ(drv().init(), -200001);
  EXPECT_TRUE(QuitWaiting());
  DrainQueue();
}

// A window procedure run by the pump in the middle of a call that calls the
// driver again is refused at once (it would wait for itself), and the outer
// call goes on undisturbed.
const DriverApi* g_nestedApi = nullptr;
// A window procedure has a fixed signature, so its findings leave through globals. This result
// means something only once g_nestedCalls shows that the procedure ran.
int32_t g_nestedResult = 0;
int g_nestedCalls = 0;

// Only WM_APP leads back into the driver. Everything else goes to DefWindowProcA, which
// CreateWindowA relies on: a zero answer to WM_NCCREATE would make the creation fail. It also
// means that g_nestedApi is not used before the test has set it.
LRESULT CALLBACK CallTheDriverAgain(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message != WM_APP) return DefWindowProcA(window, message, w, l);
  ++g_nestedCalls;
  g_nestedResult = g_nestedApi->proHalt(1);
  return 0;
}

TEST_F(DriverTest, NestedCallFromAWindowProcedureIsRefused) {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = CallTheDriverAgain;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "NestedDriverCall";
  RegisterClassA(&windowClass);
  // A message-only window is never shown and receives no broadcasts, so the test's own message is
  // the one that matters.
  HWND window = CreateWindowA("NestedDriverCall", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  g_nestedApi = &drv();
  g_nestedCalls = 0;
  // The draining must come before the post below, or it would discard the very message the pump is
  // meant to find.
  DrainQueue();

  Script(FakeOp::RfActivate, Serial({0x12, 0x34, 0x56, 0x78}));
  // Posting only queues the message. The procedure runs when something on this thread dispatches
  // it, which here is the pump inside searchCard.
  PostMessageA(window, WM_APP, 0, 0);
  int32_t serial = 0;
  EXPECT_EQ(drv().searchCard(1, 1, &serial), 0);
  // The first serial byte becomes the most significant one: 12 34 56 78 reads as 0x12345678. The
  // nested call has not disturbed the outer result.
  EXPECT_EQ(serial, 0x12345678);
  EXPECT_EQ(g_nestedCalls, 1) << "the pump ran the window procedure inside the call";
  EXPECT_EQ(g_nestedResult, -200096);
  // RfHaltCpu is the operation to look for because the nested call was proHalt.
  EXPECT_TRUE(CallsOf(FakeOp::RfHaltCpu).empty()) << "the refused call reached the device";
  // The refusal holds only while the outer call is running.
  EXPECT_EQ(drv().proHalt(1), 0) << "after the outer call the driver takes calls again";

  // The window goes first, because a class cannot be unregistered while a window of it exists.
  DestroyWindow(window);
  UnregisterClassA("NestedDriverCall", GetModuleHandleA(nullptr));
}

}  // namespace
}  // namespace drvtest

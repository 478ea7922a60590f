// A windowed caller whose message handler calls the card library while a read
// is running (the driver's pump dispatches the thread's messages inside the
// call): the nested call is refused with -200096, the outer read completes.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "environment.h"
#include "test_support.h"

namespace {

using ReadCardInfoFn = int32_t(CARD_CALL*)(char*);
using GetErrMessageFn = int32_t(CARD_CALL*)(int32_t, char*);

// A window procedure receives no pointer to the test's locals, so the function to call and the
// results pass through these globals. g_read must be set before the message can be dispatched.
ReadCardInfoFn g_read = nullptr;
int32_t g_nestedResult = 0;
int g_nestedCalls = 0;
char g_nestedInfo[500];

LRESULT CALLBACK ReadAgain(HWND window, UINT message, WPARAM w, LPARAM l) {
  // Creating and destroying the window also sends messages here; they need the default handling
  // and must not start a read.
  if (message != WM_APP) return DefWindowProcA(window, message, w, l);
  ++g_nestedCalls;
  g_nestedResult = g_read(g_nestedInfo);
  return 0;
}

TEST(NestedCall, ReadFromAMessageHandlerDuringARead) {
  testsupport::ScratchDirectory scratch;
  scratch.WriteLocal("CardReader_QK.INI", "[dllname_config]\ndllname=" + testsupport::LibraryFileName("readerdrv") +
                                              "\n");
  testsupport::ScopedEnvironment profile(
      "CARD_SIM_PROFILE", (testsupport::ProgramDirectory() / "profiles" / "city-card-open.json").string());
  testsupport::LoadedLibrary card(testsupport::LibraryFileName("cardapp"));
  ASSERT_TRUE(card.loaded());
  g_read = card.Get<ReadCardInfoFn>("CardReadCardInfo");
  auto message = card.Get<GetErrMessageFn>("CardGetErrMessage");

  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = ReadAgain;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "NestedCardRead";
  RegisterClassA(&windowClass);
  // A message-only window is never shown but still receives messages posted to it, on the thread
  // that created it.
  HWND window = CreateWindowA("NestedCardRead", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  std::memset(g_nestedInfo, '#', sizeof g_nestedInfo);
  // Posting only queues the message. Sending it would run the handler at once, before any read had
  // begun; this way it waits until the read below pumps the queue.
  PostMessageA(window, WM_APP, 0, 0);

  char info[500];
  ASSERT_EQ(g_read(info), 0);
  EXPECT_STREQ(info, "31000000000087654321|\xC0\xEE\xC3\xF7|310104197603150037|00|1|A10387265|");
  EXPECT_EQ(g_nestedCalls, 1) << "the driver's pump ran the handler inside the read";
  EXPECT_EQ(g_nestedResult, -200096);
  EXPECT_EQ(g_nestedInfo[0], '#') << "the refused read wrote into its buffer";
  char text[200];
  message(-200096, text);
  EXPECT_STREQ(text, "\xB2\xBB\xD6\xA7\xB3\xD6\xB8\xC3\xBD\xBB\xD2\xD7\xA3\xAC\xB4\xED\xCE\xF3\xC2\xEB\xA3\xBA-200096");
  // The refused call must not leave the library marked as busy.
  ASSERT_EQ(g_read(info), 0) << "a read alone afterwards";

  // The window goes first, because a class cannot be unregistered while a window of it exists.
  DestroyWindow(window);
  UnregisterClassA("NestedCardRead", GetModuleHandleA(nullptr));
}

}  // namespace

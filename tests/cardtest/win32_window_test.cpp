// The Win32 window as a user meets it: cardtest.exe is started beside the
// card library, over the real chain and the sample profiles, and driven from
// this program through window messages (find a control, click it, read its
// text, close the message box). Needs a display: under Wine an X server, such
// as the Xvfb that scripts/test.sh starts.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "environment.h"
#include "form_layout.h"
#include "test_support.h"

namespace cardtest {
namespace {

constexpr int kFirstControlId = 1000;
constexpr DWORD kStatusDllInitFailed = 0xC0000142;
constexpr auto kPatience = std::chrono::seconds(20);

bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string WindowText(HWND window) {
  char text[2048] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 5000, &copied);
  return std::string(text, copied);
}

std::string ClassName(HWND window) {
  char name[64] = {};
  GetClassNameA(window, name, sizeof name);
  return name;
}

std::string Sample(const char* name) { return (testsupport::ProgramDirectory() / "profiles" / name).string(); }

// One run of cardtest.exe in a scratch folder with the configuration file.
class Program {
 public:
  Program(const std::string& folder, const std::string& profile) : profile_("CARD_SIM_PROFILE", profile) {
    const std::string exe = (testsupport::ProgramDirectory() / "cardtest.exe").string();
    std::string commandLine = "\"" + exe + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // Under a busy Wine the start of a process is now and then refused; a
    // second attempt a moment later goes through. What is tested is the
    // window, not the emulator's process start.
    for (int attempt = 0; attempt < 3 && !started_; ++attempt) {
      if (attempt > 0) Sleep(500);
      started_ = CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                folder.c_str(), &startup, &process_) != FALSE;
      if (!started_) startError_ = GetLastError();
    }
  }
  ~Program() {
    if (!started_) return;
    if (form_ != nullptr) PostMessageA(form_, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process_.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  bool started() const { return started_; }
  // Why the last attempt to start failed (GetLastError).
  DWORD startError() const { return startError_; }

  // Waits for the program to end; its exit status, or STILL_ACTIVE.
  DWORD ExitCode() {
    WaitForSingleObject(process_.hProcess, 30000);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

  struct Search {
    const char* className;
    HWND found;
  };
  static BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (ClassName(window) != search->className || !IsWindowVisible(window)) return TRUE;
    search->found = window;
    return FALSE;
  }

  HWND FindOwnWindow(const char* className) const {
    Search search{className, nullptr};
    EnumThreadWindows(process_.dwThreadId, &Program::MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  HWND WaitForForm() {
    // Visible is not yet ready: on Wine's first start the form may show before
    // it answers messages; it is ready once its caption and controls answer.
    WaitFor([this] {
      form_ = FindOwnWindow("TForm1");
      return form_ != nullptr && !WindowText(form_).empty() && !WindowText(Control(ControlId::Button1)).empty();
    });
    return form_;
  }
  HWND Control(ControlId id) const { return GetDlgItem(form_, kFirstControlId + static_cast<int>(id)); }
  std::string Text(ControlId id) const { return WindowText(Control(id)); }
  void SetText(ControlId id, const char* text) const {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                        &ignored);
  }
  // A mouse click: the button sends itself a button-down and a button-up.
  void Click(ControlId id) const { PostMessageA(Control(id), BM_CLICK, 0, 0); }
  // The space bar on the button.
  void PressSpace(ControlId id) const {
    PostMessageA(Control(id), WM_KEYDOWN, VK_SPACE, 0x00390001);
    PostMessageA(Control(id), WM_KEYUP, VK_SPACE, 0xC0390001);
  }
  // Waits until every message posted so far has been handled.
  void Settle() const {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(form_, WM_NULL, 0, 0, SMTO_NORMAL, 20000, &ignored);
  }

  struct Box {
    bool shown = false;
    std::string title;
    std::string text;
  };
  // Waits for the message box, reads it and closes it with OK.
  Box TakeBox() const {
    HWND box = nullptr;
    Box seen;
    if (!WaitFor([&] { return (box = FindOwnWindow("#32770")) != nullptr; })) return seen;
    seen.shown = true;
    seen.title = WindowText(box);
    seen.text = WindowText(GetDlgItem(box, 0xFFFF));
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return !IsWindow(box); });
    return seen;
  }
  HWND form() const { return form_; }
  DWORD threadId() const { return process_.dwThreadId; }

 private:
  testsupport::ScopedEnvironment profile_;
  PROCESS_INFORMATION process_ = {};
  bool started_ = false;
  DWORD startError_ = 0;
  HWND form_ = nullptr;
};

class Win32Window : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without an X server Wine's window never appears; say so at once.
    char display[256] = {};
    if (GetEnvironmentVariableA("DISPLAY", display, sizeof display) == 0) {
      GTEST_FAIL() << "no display: DISPLAY is not set. The window tests need an X server "
                      "(scripts/test.sh starts Xvfb for them).";
    }
    scratch_.WriteLocal("CardReader_QK.INI", "[dllname_config]\ndllname=readerdrv.dll\n[reader_config]\npsamid=1\n"
                                             "sipsamid=1\n");
  }

  std::unique_ptr<Program> Start(const std::string& profile) {
    auto program = std::make_unique<Program>(scratch_.path().string(), profile);
    EXPECT_TRUE(program->started()) << "cardtest.exe did not start, error " << program->startError();
    EXPECT_NE(program->WaitForForm(), nullptr) << "the window did not appear";
    return program;
  }

  std::array<std::string, 6> HolderBoxes(const Program& program) const {
    std::array<std::string, 6> texts;
    for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = program.Text(kHolderEdits[i]);
    return texts;
  }

  testsupport::ScratchDirectory scratch_;
};

using Boxes = std::array<std::string, 6>;

TEST_F(Win32Window, FormIsBuiltFromTheLayout) {
  auto program = Start(Sample("city-card-protected.json"));
  HWND form = program->form();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(WindowText(form), kForm.caption);
  RECT outer = {};
  GetWindowRect(form, &outer);
  EXPECT_EQ(outer.right - outer.left, 685);
  EXPECT_EQ(outer.bottom - outer.top, 350);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 685) / 2);
  const LONG_PTR style = GetWindowLongPtrA(form, GWL_STYLE);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE((style & WS_MINIMIZEBOX) && (style & WS_SYSMENU));
  EXPECT_EQ(program->Text(ControlId::Edit_errno), "-200001");
  EXPECT_EQ(WindowText(program->Control(ControlId::Button1)), Layout(ControlId::Button1).text);

  // Focus starts on the first tab stop; Tab walks the tab order.
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  ASSERT_TRUE(WaitFor([&] {
    return GetGUIThreadInfo(program->threadId(), &info) && info.hwndFocus == program->Control(ControlId::Edit_CardNo);
  }));
  HWND current = program->Control(ControlId::Edit_CardNo);
  for (const ControlLayout* stop : TabStops()) {
    EXPECT_EQ(current, program->Control(stop->id)) << stop->name;
    current = GetNextDlgTabItem(form, current, FALSE);
  }
}

TEST_F(Win32Window, SampleCardFillsTheSixBoxes) {
  auto program = Start(Sample("city-card-protected.json"));
  for (ControlId edit : kHolderEdits) program->SetText(edit, "old");
  program->Click(ControlId::Button1);
  const Boxes expected = {"31000000000012345678", "王小红", "310101198507214521", "00", "2", "B20451178"};
  EXPECT_TRUE(WaitFor([&] { return HolderBoxes(*program) == expected; }));
  EXPECT_EQ(HolderBoxes(*program), expected);
}

// The second byte of 瑋 is 0x7C, "|": the name stays whole.
TEST_F(Win32Window, NameWithASeparatorByteStaysInItsBox) {
  std::ifstream in(Sample("city-card-open.json"), std::ios::binary);
  std::string json((std::istreambuf_iterator<char>(in)), {});
  const std::string oldName = "\xE6\x9D\x8E\xE6\x98\x8E";  // 李明 in UTF-8, as profiles are written
  json.replace(json.find(oldName), oldName.size(), "\xE5\xBC\xA0\xE7\x91\x8B");  // 张瑋
  scratch_.WriteLocal("name-with-7c.json", json);
  auto program = Start((scratch_.path() / "name-with-7c.json").string());
  program->Click(ControlId::Button1);
  const Boxes expected = {"31000000000087654321", "张瑋", "310104197603150037", "00", "1", "A10387265"};
  EXPECT_TRUE(WaitFor([&] { return HolderBoxes(*program) == expected; }));
  EXPECT_EQ(HolderBoxes(*program), expected);
}

TEST_F(Win32Window, EmptyFieldShowsTheErrorBox) {
  auto program = Start(Sample("empty-field.json"));
  for (ControlId edit : kHolderEdits) program->SetText(edit, "old");
  program->Click(ControlId::Button1);
  const Program::Box box = program->TakeBox();
  ASSERT_TRUE(box.shown);
  EXPECT_EQ(box.text, "错误信息：寻卡错误，错误码：-200006");
  EXPECT_EQ(box.title, "错误");
  program->Settle();
  EXPECT_EQ(HolderBoxes(*program), Boxes{}) << "emptied by the mouse-down";

  // From the keyboard the click runs without the mouse-down.
  for (ControlId edit : kHolderEdits) program->SetText(edit, "old");
  program->PressSpace(ControlId::Button1);
  EXPECT_TRUE(program->TakeBox().shown);
  program->Settle();
  EXPECT_EQ(HolderBoxes(*program), (Boxes{"old", "old", "old", "old", "old", "old"}));
}

TEST_F(Win32Window, QrCodeOfTheScanner) {
  auto program = Start(Sample("qr-scanner.json"));
  program->Click(ControlId::Button3);
  const std::string code = "https://pay.example.cn/qr?id=3100000087654321&门诊=1";
  EXPECT_TRUE(WaitFor([&] { return program->Text(ControlId::Edit_qrinfo) == code; }));
  EXPECT_EQ(program->Text(ControlId::Edit_qrinfo), code);
}

TEST_F(Win32Window, MessageForATypedCode) {
  auto program = Start(Sample("city-card-protected.json"));
  program->SetText(ControlId::Edit_errno, " -200001 ");
  program->Click(ControlId::Button2);
  program->Settle();
  EXPECT_EQ(program->Text(ControlId::Edit_errmessage), "打开读卡器端口错误，错误码：-200001");
  program->SetText(ControlId::Edit_errno, "abc");
  program->Click(ControlId::Button2);
  program->Settle();
  EXPECT_EQ(program->Text(ControlId::Edit_errmessage), "");
  EXPECT_EQ(program->FindOwnWindow("#32770"), nullptr);
}

// Without a configuration file the card library refuses to load, and with it
// the program does not start.
TEST(Win32Program, DoesNotStartWithoutALoadableCardLibrary) {
  testsupport::ScratchDirectory scratch;
  Program program(scratch.path().string(), Sample("city-card-protected.json"));
  ASSERT_TRUE(program.started());
  EXPECT_EQ(program.ExitCode(), kStatusDllInitFailed);
}

}  // namespace
}  // namespace cardtest

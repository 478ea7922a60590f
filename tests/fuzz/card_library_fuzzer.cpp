// Driver answers into the card library: the loaded library over the scripted
// fake driver, whose every answer (result, bytes written) comes from the
// input. Properties:
//   - CardReadCardInfo returns 0 or a listed code;
//   - on failure the caller's buffer is untouched; on success it holds one
//     line that fits 119 bytes and ends the sixth field with "|";
//   - every opened session is closed with its own handle, unless closing it
//     failed, and every call in between uses that handle;
//   - CardGetQrInfo returns the driver's result unchanged and opens nothing;
//   - CardGetErrMessage writes at most 84 bytes for any result.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fake_driver_control.h"
#include "fuzz_check.h"
#include "fuzz_symbols.h"
#include "listed_codes.h"
#include "library.h"

namespace {

using ReadFn = int32_t(CARD_CALL*)(char*);
using QrFn = int32_t(CARD_CALL*)(int32_t, char*);
using MessageFn = int32_t(CARD_CALL*)(int32_t, char*);

struct Entry {
  const char* name;
  int32_t longestData;  // what the driver may write into the card library's area
  int32_t defaultResult;
};

// The entry points the card library calls, with the areas it hands them.
const Entry kEntries[] = {
    {"Reader_Init", 0, 7},          {"Reader_Exit", 0, 0},       {"Reader_Reset", 0, 0},
    {"Reader_SearchCard", 4, 0},    {"Reader_ProReset", 100, 0}, {"Reader_ProHalt", 0, 0},
    {"Reader_ProCpuCommand", 258, 2}, {"Reader_SetCpuPara", 0, 0}, {"Reader_CpuReset", 100, 0},
    {"Reader_CpuApdu", 258, 2},     {"Reader_GetQrInfo", 500, 0},
};
constexpr size_t kEntryCount = sizeof kEntries / sizeof kEntries[0];
constexpr int kMostAnswers = 64;
constexpr size_t kInfoSize = 119;  // 118 characters and the NUL
constexpr char kUntouched = '\xA5';

const int32_t kDriverCodes[] = {-200001, -200002, -200006, -200012, -200013, -200014, -200025, -200026, -200099};

struct Library {
  FakeDriverResetFn reset;
  FakeDriverQueueFn queue;
  FakeDriverCallCountFn callCount;
  FakeDriverGetCallFn getCall;
  ReadFn read;
  QrFn qr;
  MessageFn message;
};
Library g_lib;

// The handle of the card library's session as the calls show it: what the
// last Reader_Init returned, 0 after a successful Reader_Exit.
int32_t g_session = 0;

using fuzzing::Find;

int32_t ListedNegative(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return kDriverCodes[in.ConsumeIntegralInRange<size_t>(0, std::size(kDriverCodes) - 1)];
  // A status word from 27 10 up, on either path.
  const int32_t sw = in.ConsumeIntegralInRange<int32_t>(0x2710, 0xFFFF);
  return -sw - (in.ConsumeBool() ? 200000 : 300000);
}

struct Scripted {
  std::map<std::string, std::vector<int32_t>> results;  // per entry, in queue order
};

Scripted QueueAnswers(FuzzedDataProvider& in) {
  Scripted s;
  for (int i = 0; i < kMostAnswers && in.remaining_bytes() > 0; ++i) {
    const Entry& e = kEntries[in.ConsumeIntegralInRange<size_t>(0, kEntryCount - 1)];
    std::vector<uint8_t> data = in.ConsumeBytes<uint8_t>(in.ConsumeIntegralInRange<int32_t>(0, e.longestData));
    int32_t result;
    switch (in.ConsumeIntegralInRange(0, 2)) {
      case 0: result = static_cast<int32_t>(data.size()); break;  // as a driver reports
      case 1: result = ListedNegative(in); break;
      default: result = in.ConsumeIntegralInRange<int32_t>(0, INT32_MAX); break;  // any count
    }
    g_lib.queue(e.name, result, data.data(), static_cast<int32_t>(data.size()));
    s.results[e.name].push_back(result);
  }
  return s;
}

// Each recorded call with the result the fake gave it.
struct Made {
  FakeCall call;
  int32_t result;
};

std::vector<Made> CallsMade(Scripted& s, int32_t from) {
  std::vector<Made> made;
  std::map<std::string, size_t> used;
  for (int32_t i = 0; i < g_lib.callCount(); ++i) {
    FakeCall c;
    g_lib.getCall(i, &c);
    std::vector<int32_t>& queued = s.results[c.entry];
    size_t& n = used[c.entry];
    int32_t result = 0;
    if (n < queued.size()) {
      result = queued[n++];
    } else {
      for (const Entry& e : kEntries)
        if (std::strcmp(e.name, c.entry) == 0) result = e.defaultResult;
    }
    if (i >= from) made.push_back({c, result});
  }
  return made;
}

// Follows the session through the calls of one export.
void CheckSession(const std::vector<Made>& calls) {
  bool lastExitFailed = false;
  for (const Made& m : calls) {
    const std::string entry = m.call.entry;
    if (entry == "Reader_Init") {
      FUZZ_CHECK(g_session <= 0, "a session is opened while one is open");
      g_session = m.result;
    } else if (entry == "Reader_Exit") {
      FUZZ_CHECK(g_session > 0 && m.call.args[0] == g_session, "the close names the session's handle");
      lastExitFailed = m.result < 0;
      if (!lastExitFailed) g_session = 0;
    } else if (entry != "Reader_GetQrInfo") {
      // A driver that opens with handle 0 is worked with all the same; 0
      // counts as no session, so nothing closes it (as the library is meant).
      FUZZ_CHECK(m.call.args[0] == g_session, "a card command uses the session's handle");
    }
  }
  FUZZ_CHECK(g_session <= 0 || lastExitFailed, "the session is left open although it could be closed");
}

void CheckMessage(int32_t code) {
  std::vector<char> text(84, kUntouched);  // the longest text and its NUL
  g_lib.message(code, text.data());
  FUZZ_CHECK(std::memchr(text.data(), '\0', text.size()) != nullptr, "the message ends within 84 bytes");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The card library reads the configuration at load (a bare driver name,
  // found beside the library; a value holds 49 characters at most); with none in the
  // current folder, the copy in the Windows directory: a folder of our own.
  // (The current folder stays, so that corpus paths given relative to it work.)
  // A copy in the current folder (every preset's bin/ has a sample) would bind
  // another driver and every property would be judged against the wrong one.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(".", error)) {
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "cardreader_qk.ini") {
      std::fprintf(stderr, "fuzz set-up: run from a folder without CardReader_QK.INI (found in the current folder)\n");
      std::exit(1);
    }
  }
  char folder[] = "/tmp/card_library_fuzz_XXXXXX";
  if (mkdtemp(folder) == nullptr || setenv("WINDIR", folder, 1) != 0) return 1;
  std::ofstream(std::string(folder) + "/CardReader_QK.INI")
      << "[dllname_config]\ndllname=" FAKE_DRIVER_NAME "\n[reader_config]\npsamid=0\nsipsamid=1\n";
  plat::LibraryHandle fake = plat::OpenLibrary(FAKE_DRIVER_LIBRARY);
  plat::LibraryHandle card = plat::OpenLibrary(CARD_LIBRARY);
  if (fake == nullptr || card == nullptr) {
    std::fprintf(stderr, "fuzz set-up: cannot load %s or %s\n", FAKE_DRIVER_LIBRARY, CARD_LIBRARY);
    std::exit(1);
  }
  g_lib = {Find<FakeDriverResetFn>(fake, "FakeDriver_Reset"), Find<FakeDriverQueueFn>(fake, "FakeDriver_Queue"),
           Find<FakeDriverCallCountFn>(fake, "FakeDriver_CallCount"),
           Find<FakeDriverGetCallFn>(fake, "FakeDriver_GetCall"), Find<ReadFn>(card, "CardReadCardInfo"),
           Find<QrFn>(card, "CardGetQrInfo"), Find<MessageFn>(card, "CardGetErrMessage")};
  const int32_t loaded = g_lib.read(nullptr);
  if (loaded != -200099) std::fprintf(stderr, "fuzz set-up: the card library did not bind the fake driver (%d)\n", loaded);
  FUZZ_CHECK(loaded == -200099, "the card library loaded over the fake driver");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  g_lib.reset();
  const bool askQr = in.ConsumeBool();
  const int32_t scanParam = in.ConsumeIntegral<int32_t>();
  Scripted scripted = QueueAnswers(in);

  if (askQr) {
    std::vector<char> qr(500, kUntouched);
    const int32_t sessionBefore = g_session;
    const int32_t result = g_lib.qr(scanParam, qr.data());
    std::vector<Made> calls = CallsMade(scripted, 0);
    FUZZ_CHECK(calls.size() == 1 && std::string(calls[0].call.entry) == "Reader_GetQrInfo",
               "a QR read makes one driver call");
    FUZZ_CHECK(calls[0].call.args[0] == sessionBefore && calls[0].call.args[1] == scanParam,
               "a QR read passes the session's handle and the scan parameter");
    FUZZ_CHECK(result == calls[0].result, "a QR read returns the driver's result unchanged");
  }

  const int32_t before = g_lib.callCount();
  std::vector<char> info(kInfoSize, kUntouched);
  const int32_t result = g_lib.read(info.data());
  CheckSession(CallsMade(scripted, before));
  CheckMessage(result);
  if (result < 0) {
    FUZZ_CHECK(fuzzing::IsListedCode(result), "a failed read returns a listed code");
    for (char c : info) FUZZ_CHECK(c == kUntouched, "a failed read leaves the caller's buffer alone");
    return 0;
  }
  FUZZ_CHECK(result == 0, "a read returns 0 or a negative code");
  const char* end = static_cast<const char*>(std::memchr(info.data(), '\0', info.size()));
  FUZZ_CHECK(end != nullptr, "the line fits 119 bytes");
  const std::string line(info.data(), static_cast<size_t>(end - info.data()));
  size_t separators = 0;
  for (char c : line) separators += c == '|';
  // Six fields, each closed by "|"; a GBK character of a field may hold the
  // byte "|" as well, so there may be more.
  FUZZ_CHECK(separators >= 6 && !line.empty() && line.back() == '|', "the line has six fields");
  return 0;
}

// The card session around a read, and the QR pass-through.
#include <cstring>

#include "card_library_fixture.h"

namespace cardtests {
namespace {

// Each test starts with a loaded library and no session. The reset after loading discards whatever
// the load recorded, so the call lists begin with the test's own calls.
class CardSession : public CardLibraryFixture {
 protected:
  void SetUp() override {
    WriteConfig(FakeDriverName());
    ASSERT_EQ(LoadCardLibrary(), LoadOutcome::Loaded);
    ResetFake();
  }
};

struct OpenFailure {
  // The one driver call made to fail; the calls before it succeed.
  const char* failingEntry;
  int32_t expected;
  // The full expected call order, including the closing calls.
  std::vector<std::string> calls;
};

// Test names carry the failing entry point; what CTest shows beside it is the code.
void PrintTo(const OpenFailure& f, std::ostream* os) { *os << "result " << f.expected; }

class SessionOpenFailure : public CardSession, public ::testing::WithParamInterface<OpenFailure> {};

TEST_P(SessionOpenFailure, ReturnsTheLibraryCodeAndClosesTheReader) {
  const OpenFailure& f = GetParam();
  // -7777 differs from all the expected results, so a driver code passed through unchanged would
  // be noticed.
  SetDefault(f.failingEntry, -7777);
  char info[500] = "untouched";
  EXPECT_EQ(ReadCardInfo(info), f.expected);
  EXPECT_STREQ(info, "untouched");
  // A failed Reader_Init leaves nothing to close, so it stands alone. After a later failure the
  // remaining opening steps are skipped, and Reader_ProHalt and Reader_Exit follow.
  EXPECT_EQ(EntryNames(), f.calls);

  // The session was closed, so the next read opens the reader again.
  ResetFake();
  ReadCardInfo(info);
  ASSERT_FALSE(EntryNames().empty());
  EXPECT_EQ(EntryNames()[0], "Reader_Init");
}

// The entry point names become test name suffixes, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Steps, SessionOpenFailure,
    ::testing::Values(
        OpenFailure{"Reader_Init", -200001, {"Reader_Init"}},
        OpenFailure{"Reader_Reset", -200043, {"Reader_Init", "Reader_Reset", "Reader_ProHalt", "Reader_Exit"}},
        OpenFailure{"Reader_SearchCard",
                    -200006,
                    {"Reader_Init", "Reader_Reset", "Reader_SearchCard", "Reader_ProHalt", "Reader_Exit"}},
        OpenFailure{"Reader_ProReset",
                    -200013,
                    {"Reader_Init", "Reader_Reset", "Reader_SearchCard", "Reader_ProReset", "Reader_ProHalt",
                     "Reader_Exit"}}),
    [](const ::testing::TestParamInfo<OpenFailure>& info) { return std::string(info.param.failingEntry); });

TEST_F(CardSession, OpensWithTheSessionHandleAndFixedArguments) {
  // Failing at the search lets one read pass through both the opening and the closing calls.
  SetDefault("Reader_SearchCard", -1);
  char info[500];
  ReadCardInfo(info);
  ASSERT_EQ(CallsOf("Reader_Reset").size(), 1u);
  EXPECT_EQ(CallsOf("Reader_Reset")[0].args[0], 7);
  EXPECT_EQ(CallsOf("Reader_Reset")[0].args[1], 10);
  EXPECT_EQ(CallsOf("Reader_SearchCard")[0].args[0], 7);
  EXPECT_EQ(CallsOf("Reader_SearchCard")[0].args[1], 1);
  EXPECT_EQ(CallsOf("Reader_ProHalt")[0].args[0], 7);
  EXPECT_EQ(CallsOf("Reader_Exit")[0].args[0], 7);
}

TEST_F(CardSession, FailedCloseLeavesAStaleSessionThatTheNextCallsUse) {
  SetDefault("Reader_Reset", -1);
  SetDefault("Reader_Exit", -200002);
  char info[500];
  // The reset failure decides the result, although Reader_Exit failed after it with -200002.
  EXPECT_EQ(ReadCardInfo(info), -200043) << "the failed close is not reported";

  ResetFake();
  // ResetFake cleared the defaults, so both failures are set again; the session itself lives in
  // the library and survives.
  SetDefault("Reader_Reset", -1);
  SetDefault("Reader_Exit", -200002);
  ReadCardInfo(info);
  // With the handle still held, the read goes straight to Reader_Reset.
  EXPECT_TRUE(CallsOf("Reader_Init").empty()) << "the stale session is reused";
  EXPECT_EQ(CallsOf("Reader_Reset")[0].args[0], 7);

  ResetFake();
  char qr[500];
  GetQrInfo(20, qr);
  ASSERT_EQ(CallsOf("Reader_GetQrInfo").size(), 1u);
  EXPECT_EQ(CallsOf("Reader_GetQrInfo")[0].args[0], 7) << "the stale handle goes to the driver";
}

TEST_F(CardSession, QrBeforeAnyReadPassesHandleZeroAndTheResultUnchanged) {
  const std::string text = "https://example.invalid/qr?id=42";
  Queue("Reader_GetQrInfo", 0, std::vector<uint8_t>(text.begin(), text.end() + 1));
  // The second call checks that a failure code also comes back as the driver gave it.
  Queue("Reader_GetQrInfo", -200102);
  char qr[500] = {};
  EXPECT_EQ(GetQrInfo(20, qr), 0);
  EXPECT_STREQ(qr, text.c_str());
  EXPECT_EQ(GetQrInfo(20, qr), -200102);
  // A QR read neither opens nor closes a session, so the handle is still 0 here.
  EXPECT_EQ(EntryNames(), (std::vector<std::string>{"Reader_GetQrInfo", "Reader_GetQrInfo"}));
  FakeCall call = CallsOf("Reader_GetQrInfo")[0];
  EXPECT_EQ(call.args[0], 0);
  EXPECT_EQ(call.args[1], 20);
}

TEST_F(CardSession, QrAfterAFailedOpenPassesTheNegativeHandle) {
  // The driver's -5 is kept as the handle even though the read reports -200001, and the QR call
  // hands it on.
  SetDefault("Reader_Init", -5);
  char info[500];
  EXPECT_EQ(ReadCardInfo(info), -200001);
  char qr[500];
  GetQrInfo(20, qr);
  EXPECT_EQ(CallsOf("Reader_GetQrInfo")[0].args[0], -5);
}

TEST_F(CardSession, MissingCallerBuffersAreRefusedWithoutTouchingTheReader) {
  EXPECT_EQ(ReadCardInfo(nullptr), -200099);
  EXPECT_EQ(GetQrInfo(20, nullptr), -200099);
  EXPECT_TRUE(Calls().empty());
  // Unlike the two reads, the message call answers a null buffer with 0 rather than -200099.
  EXPECT_EQ(GetErrMessage(-200006, nullptr), 0);
}

}  // namespace
}  // namespace cardtests

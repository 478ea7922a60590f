// Port and speed from the configuration, opening and closing the reader, and
// the per-call device session of the PIN-pad, identity-card and QR entry points.
#include <array>
#include <functional>

#include "driver_fixture.h"

namespace drvtest {
namespace {

// The same name is used in the current directory and in the Windows directory.
constexpr char kConfig[] = "CardReader_QK.INI";

struct PortCase {
  const char* name;
  const char* localFile;    // content of .\CardReader_QK.INI, or nullptr
  const char* windowsFile;  // content of the Windows directory's copy, or nullptr
  // What the open must receive, which is one less than the number in the file: port=5 becomes 4.
  int32_t port;
  int32_t baud;
};

// An empty port and a missing one differ: "port=" makes the driver take both keys from the Windows
// copy, while a missing key gives 100 and keeps the local baud. Numbers are read up to the first
// character that is not a digit, after leading blanks or a plus sign: " 12abc" is 12 and so index
// 11, "+57600x" is 57600. "COM3" starts with no digit, counts as 0 and so gives -1.
const PortCase kPortCases[] = {
    {"no file: port index 100 at 115200", nullptr, nullptr, 100, 115200},
    {"current directory's file", "[reader_config]\nport=5\nbaud=9600\n", nullptr, 4, 9600},
    {"empty port sends both keys to the Windows directory", "[reader_config]\nport=\nbaud=9600\n",
     "[reader_config]\nport=3\nbaud=19200\n", 2, 19200},
    {"file only in the Windows directory is not read", nullptr, "[reader_config]\nport=3\nbaud=19200\n", 100,
     115200},
    {"missing port key is not an empty one", "[reader_config]\nbaud=9600\n", "[reader_config]\nport=3\n", 100, 9600},
    {"empty port and no Windows copy give the defaults", "[reader_config]\nport=\nbaud=9600\n", nullptr, 100,
     115200},
    {"baud comes from the file that gave the port", "[reader_config]\nport=7\n", "[reader_config]\nbaud=9600\n", 6,
     115200},
    {"baud missing from the Windows copy", "[reader_config]\nport=\nbaud=9600\n", "[reader_config]\nport=3\n", 2,
     115200},
    {"port without digits", "[reader_config]\nport=COM3\n", nullptr, -1, 115200},
    {"digits up to the first other character", "[reader_config]\nport= 12abc\nbaud=+57600x\n", nullptr, 11, 57600},
    {"other section ignored", "[dllname_config]\nport=9\n", nullptr, 100, 115200},
};

// GoogleTest finds this function through the argument's namespace and prints the case's
// description instead of its raw bytes.
void PrintTo(const PortCase& c, std::ostream* out) { *out << c.name; }

class PortSettingsTest : public DriverTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortSettingsTest, InitOpensConfiguredPortAndSpeed) {
  const PortCase& c = GetParam();
  // nullptr means that the file is not created at all, which is a different case from a file
  // without the key.
  if (c.localFile) scratch().WriteLocal(kConfig, c.localFile);
  if (c.windowsFile) scratch().WriteWindows(kConfig, c.windowsFile);
  EXPECT_EQ(drv().init(), kFakeHandle);
  const auto opens = CallsOf(FakeOp::DevOpen);
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(ArgsOf(opens[0]), (std::vector<int32_t>{c.port, c.baud}));
}

// Test names may hold only letters, digits and underscores, so the index is used in place of the
// description.
INSTANTIATE_TEST_SUITE_P(Configurations, PortSettingsTest, ::testing::ValuesIn(kPortCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Every entry point that may open the reader reads the file at each call.
TEST_F(DriverTest, EveryOpeningEntryPointReadsTheFileAfresh) {
  std::array<char, 100> text = {};
  std::array<uint8_t, 16> bytes = {};
  std::array<char, 100> info = {};
  std::array<char, 200> photo = {};
  // The calls return nothing here, because only the arguments of the open are compared.
  const std::pair<const char*, std::function<void()>> kCalls[] = {
      {"Reader_Init", [&] { drv().init(); }},
      {"Reader_DownloadMainKey", [&] { drv().downloadMainKey(0, 1, 2, 3); }},
      {"Reader_DownloadUserKey", [&] { drv().downloadUserKey(0, 0, 1, 2, bytes.data()); }},
      {"Reader_GetPlanPin", [&] { drv().getPlanPin(0, 1, text.data()); }},
      {"Reader_GetEnPin", [&] { drv().getEnPin(0, 1, 2, 3, 4, bytes.data()); }},
      {"Reader_GetPIDInfo",
       [&] {
         drv().getPidInfo(0, "dir", info.data(), info.data(), info.data(), info.data(), info.data(), info.data(),
                          info.data(), info.data(), photo.data());
       }},
      {"Reader_GetQrInfo", [&] { drv().getQrInfo(0, 20, text.data()); }},
  };
  // Goes up after every round, so each of the 14 calls (seven entry points, two rounds) expects
  // settings that no earlier call used. A port or speed remembered from before would show at once.
  int port = 1;
  for (const auto& [name, call] : kCalls) {
    SCOPED_TRACE(name);
    for (int round = 0; round < 2; ++round, ++port) {
      // The file holds the port plus one, because the driver subtracts one. With port 3 it says
      // port=4 and baud=3600, and the open must receive 3 and 3600.
      scratch().WriteLocal(kConfig, "[reader_config]\nport=" + std::to_string(port + 1) + "\nbaud=" +
                                        std::to_string(1200 * port) + "\n");
      FakeDevice_Reset();
      call();
      const auto opens = CallsOf(FakeOp::DevOpen);
      ASSERT_EQ(opens.size(), 1u);
      EXPECT_EQ(ArgsOf(opens[0]), (std::vector<int32_t>{port, 1200 * port}));
    }
  }
}

// ---- Opening --------------------------------------------------------------------------

struct OpenCase {
  const char* name;
  // Unsigned, so that answers such as 0xFFFFFF01 can be written as they are; the test converts
  // them to the signed handle.
  uint32_t openAnswer;
  int32_t initResult;
  bool sessionProceeds;  // whether a per-call session works with the answer
};

// The two users of the open judge its answer differently. For init every negative value is a
// failure. A per-call session gives up only from 0xFFFFFF01 upwards, that is from -255 to -1, so
// 0xFFFFFF00 (-256) is still a handle to it.
const OpenCase kOpenCases[] = {
    {"handle 0", 0, 0, true},
    {"positive handle", 7, 7, true},
    {"0x80000000: negative, yet no failure value of the open", 0x80000000u, -200001, true},
    {"0xFFFFFF00: the last value that is not a failure", 0xFFFFFF00u, -200001, true},
    {"0xFFFFFF01", 0xFFFFFF01u, -200001, false},
    {"0xFFFFFFFF", 0xFFFFFFFFu, -200001, false},
};

TEST_F(DriverTest, OpenResultsInInitAndInPerCallSession) {
  for (const OpenCase& c : kOpenCases) {
    SCOPED_TRACE(c.name);
    const int32_t handle = static_cast<int32_t>(c.openAnswer);
    FakeDevice_Reset();
    Script(FakeOp::DevOpen, Status(handle));
    EXPECT_EQ(drv().init(), c.initResult);
    // init never closes, not even when it reports a failure for an answer that a session would
    // have worked with.
    EXPECT_EQ(Ops(), std::vector<FakeOp>{FakeOp::DevOpen});

    FakeDevice_Reset();
    Script(FakeOp::DevOpen, Status(handle));
    const int32_t result = drv().downloadMainKey(0, 1, 2, 3);
    if (c.sessionProceeds) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(Ops(), (std::vector<FakeOp>{FakeOp::DevOpen, FakeOp::PadSetMode, FakeOp::PadLoadMainKey,
                                            FakeOp::DevClose}));
      // The answer is used and closed exactly as it came, also when it is 0 or negative.
      EXPECT_EQ(ArgsOf(CallsOf(FakeOp::PadLoadMainKey).at(0))[0], handle);
      EXPECT_EQ(ArgsOf(CallsOf(FakeOp::DevClose).at(0)), std::vector<int32_t>{handle});
    } else {
      EXPECT_EQ(result, -200001);
      // A failed open leaves nothing to close, so DevClose must not appear.
      EXPECT_EQ(Ops(), std::vector<FakeOp>{FakeOp::DevOpen});
    }
  }
}

// ---- Closing ---------------------------------------------------------------------------

TEST_F(DriverTest, ExitCountsOnlyTheLow16BitsOfTheCloseStatus) {
  // 0xFFFF0000 is negative as a whole, but its low half is zero, so it is a success. 0x8000 sets
  // just the top bit of the low half and is a failure.
  const std::pair<uint32_t, int32_t> kCases[] = {
      {0, 0}, {0x00010000u, 0}, {0xFFFF0000u, 0}, {1, -200002}, {0x8000, -200002}, {0xFFFFFFFFu, -200002}};
  for (const auto& [status, expected] : kCases) {
    SCOPED_TRACE(status);
    FakeDevice_Reset();
    Script(FakeOp::DevClose, Status(static_cast<int32_t>(status)));
    EXPECT_EQ(drv().exit(0x1234), expected);
    const auto closes = CallsOf(FakeOp::DevClose);
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(ArgsOf(closes[0]), std::vector<int32_t>{0x1234});
  }
}

// ---- The per-call session, across every entry point that has one ------------------------

struct SessionEntry {
  const char* name;
  std::function<int32_t(const DriverApi&, int32_t handle)> call;
  FakeOp mainOp;  // an operation of its work, used with the given handle
  // The answer that makes mainOp fail. Most operations are given status 1, the QR reading -1.
  FakeAnswer mainOpFailure;
  int32_t failureCode;
};

// The buffers are static because the returned lambdas use them after this function has ended, and
// use them without a capture.
std::vector<SessionEntry> SessionEntries() {
  static std::array<char, 100> text;
  static std::array<uint8_t, 16> bytes;
  static std::array<char, 100> info;
  static std::array<char, 200> photo;
  return {
      {"Reader_DownloadMainKey", [](const DriverApi& d, int32_t h) { return d.downloadMainKey(h, 1, 2, 3); },
       FakeOp::PadLoadMainKey, Status(1), -200058},
      {"Reader_DownloadUserKey",
       [](const DriverApi& d, int32_t h) { return d.downloadUserKey(h, 0, 1, 2, bytes.data()); },
       FakeOp::PadLoadWorkKey, Status(1), -200059},
      {"Reader_GetPlanPin", [](const DriverApi& d, int32_t h) { return d.getPlanPin(h, 1, text.data()); },
       FakeOp::PadSetPinLength, Status(1), -200060},
      {"Reader_GetEnPin", [](const DriverApi& d, int32_t h) { return d.getEnPin(h, 1, 2, 3, 4, bytes.data()); },
       FakeOp::PadSetTimeout, Status(1), -200061},
      {"Reader_GetPIDInfo",
       [](const DriverApi& d, int32_t h) {
         return d.getPidInfo(h, "dir", info.data(), info.data(), info.data(), info.data(), info.data(),
                             info.data(), info.data(), info.data(), photo.data());
       },
       FakeOp::IdReadCard, Status(1), -200090},
      {"Reader_GetQrInfo", [](const DriverApi& d, int32_t h) { return d.getQrInfo(h, 20, text.data()); },
       FakeOp::ReaderQrCode, Status(-1), -200102},
  };
}

TEST_F(DriverTest, PerCallSessionOpensAndClosesOnlyWithoutAHandle) {
  for (const SessionEntry& e : SessionEntries()) {
    SCOPED_TRACE(e.name);
    // Zero and negative handles both mean that the caller has none, so the entry point opens the
    // reader itself.
    for (int32_t given : {0, -5}) {
      SCOPED_TRACE(given);
      FakeDevice_Reset();
      e.call(drv(), given);
      EXPECT_EQ(CallsOf(FakeOp::DevOpen).size(), 1u);
      const auto closes = CallsOf(FakeOp::DevClose);
      ASSERT_EQ(closes.size(), 1u);
      EXPECT_EQ(ArgsOf(closes[0]), std::vector<int32_t>{kFakeHandle});
      EXPECT_EQ(Ops().back(), FakeOp::DevClose) << "the session closes last";
      // The handle from the open, not the given one, must reach the work. at(0) throws if the
      // operation never ran, so a skipped step fails the test as well.
      EXPECT_EQ(ArgsOf(CallsOf(e.mainOp).at(0))[0], kFakeHandle);
    }
    FakeDevice_Reset();
    // A positive handle belongs to the caller: it is used as it is, and the call neither opens nor
    // closes anything.
    e.call(drv(), 9);
    EXPECT_TRUE(CallsOf(FakeOp::DevOpen).empty());
    EXPECT_TRUE(CallsOf(FakeOp::DevClose).empty());
    EXPECT_EQ(ArgsOf(CallsOf(e.mainOp).at(0))[0], 9);
  }
}

TEST_F(DriverTest, PerCallSessionClosesAfterAFailure) {
  for (const SessionEntry& e : SessionEntries()) {
    SCOPED_TRACE(e.name);
    FakeDevice_Reset();
    Script(e.mainOp, e.mainOpFailure);
    // The code must be that of the failed step; the close that follows does not replace it.
    EXPECT_EQ(e.call(drv(), 0), e.failureCode);
    ASSERT_EQ(CallsOf(FakeOp::DevClose).size(), 1u);
    EXPECT_EQ(Ops().back(), FakeOp::DevClose);

    FakeDevice_Reset();
    Script(e.mainOp, e.mainOpFailure);
    // With the caller's handle a failure must not close the reader, since the caller may go on
    // using it.
    EXPECT_EQ(e.call(drv(), 3), e.failureCode);
    EXPECT_TRUE(CallsOf(FakeOp::DevClose).empty());
  }
}

TEST_F(DriverTest, PerCallSessionOpenFailureEndsTheCall) {
  for (const SessionEntry& e : SessionEntries()) {
    SCOPED_TRACE(e.name);
    FakeDevice_Reset();
    Script(FakeOp::DevOpen, Status(-1));
    EXPECT_EQ(e.call(drv(), 0), -200001);
    // Nothing but opening may have been tried, so there is no pad or card work and no DevClose.
    // ScannerOpen is let through, as it may be recorded although the reader's own open fails.
    for (FakeOp op : Ops()) EXPECT_TRUE(op == FakeOp::DevOpen || op == FakeOp::ScannerOpen) << op;
  }
}

}  // namespace
}  // namespace drvtest

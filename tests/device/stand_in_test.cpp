// The device stand-in through its C entry points, loaded as the reader driver
// loads it: backend and profile chosen from the environment or the
// configuration file, the built-in sample with no configuration at all, a
// clear message for a profile that cannot be used, and answers within the
// callers' buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "device_api.h"
#include "environment.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

bool Succeeded(int32_t status) { return !devops::StatusFailed(status); }

Bytes Hex(const char* text) { return testsupport::HexBytes(text); }

std::string Sample(const char* name) { return (testsupport::ProgramDirectory() / "profiles" / name).string(); }

// One device library, loaded for one test, with its entry points.
class StandIn : public ::testing::Test {
 protected:
  StandIn() {
    // Nothing from outside the test may choose the profile.
    testsupport::SetEnvironmentValue("CARD_SIM_PROFILE", nullptr);
    testsupport::SetEnvironmentValue("CARD_DEVICE_BACKEND", nullptr);
  }

  // A fatal failure here skips the test body, so no test calls through entry points of a library
  // that did not load. TearDown still runs, with nothing in opened_.
  void SetUp() override { ASSERT_TRUE(mt_.loaded()); }

  // A reader open on port index 100, closed at the end of the test.
  int32_t OpenReader() {
    int32_t h = open(100, 115200);
    // Handles are positive, so a refused open is returned to the caller but not remembered for
    // closing.
    if (h > 0) opened_.push_back(h);
    return h;
  }

  // Runs after a failed ASSERT too, and before the members are destroyed, so the handles are
  // closed while the library is still loaded. Handles taken from open directly are not in the
  // list; a test that does so closes them itself.
  void TearDown() override {
    for (int32_t h : opened_) close(h);
  }

  // Sends a command to the card; returns the answer, status word included.
  Bytes Card(int32_t h, const Bytes& command) {
    uint8_t response[300];
    // The fill makes bytes that are counted in the length but were not written show up as EE
    // instead of leftover stack contents.
    std::memset(response, 0xEE, sizeof response);
    uint16_t length = 0;
    int32_t status = transceive(h, command.data(), static_cast<int32_t>(command.size()), response, &length);
    EXPECT_TRUE(Succeeded(status));
    // 256 data bytes and the two-byte status word make 258. The buffer has 300, so a slightly
    // longer answer is caught by this check before it overruns the array.
    EXPECT_LE(length, 258);
    return Bytes(response, response + length);
  }

  // A failed activation gives an empty result; a caller that needs the code itself passes status.
  // The serial number is dropped, so a test that checks it calls activate directly.
  Bytes Activate(int32_t h, int32_t* status = nullptr) {
    uint8_t serial[10];
    uint8_t atr[255];
    uint8_t length = 0;
    int32_t s = activate(h, 1, serial, atr, &length);
    if (status != nullptr) *status = s;
    return Succeeded(s) ? Bytes(atr, atr + length) : Bytes();
  }

  // Members are built in this order and destroyed in reverse: the directory outlives the library,
  // and the library must come before the entry points looked up in it.
  testsupport::ScratchDirectory scratch_;
  testsupport::LoadedLibrary mt_{(testsupport::ProgramDirectory() / testsupport::LibraryFileName("mt_32")).string()};
  // decltype takes only the function's type from the header, calling convention included. The
  // address comes from the loaded library, so the test needs no link to it.
  decltype(&::dev_open) open = mt_.Get<decltype(&::dev_open)>("dev_open");
  decltype(&::dev_close) close = mt_.Get<decltype(&::dev_close)>("dev_close");
  decltype(&::rf_activate) activate = mt_.Get<decltype(&::rf_activate)>("rf_activate");
  decltype(&::rf_transceive) transceive = mt_.Get<decltype(&::rf_transceive)>("rf_transceive");
  decltype(&::sam_reset) samReset = mt_.Get<decltype(&::sam_reset)>("sam_reset");
  decltype(&::sam_transceive) samTransceive = mt_.Get<decltype(&::sam_transceive)>("sam_transceive");
  decltype(&::GetTwoDimensionCode) readerQr = mt_.Get<decltype(&::GetTwoDimensionCode)>("GetTwoDimensionCode");

 private:
  std::vector<int32_t> opened_;
};

// Fifteen bytes: a five-byte header, the nine-byte application name announced by 09, and the
// closing 00. Calls that pass a literal length of 15 rely on this.
const char kSelectCity[] = "00 A4 04 00 09 A0 00 00 00 03 86 98 07 01 00";
// This and the next value share their first four bytes and differ from the fifth on, so comparing
// the whole answer tells which profile is in use.
const Bytes kBuiltInAtr = Hex("3B 6C 00 02 86 98 07 01 31 00 ED 78 24 5D ED A6");
const Bytes kSocialSecurityAtr = Hex("3B 6C 00 02 53 53 43 33 A3 3A DC A0 88 36 46 8D");

TEST_F(StandIn, WithoutConfigurationReadsTheBuiltInSampleCard) {
  int32_t h = OpenReader();
  ASSERT_GT(h, 0);
  uint8_t serial[10];
  uint8_t atr[255];
  uint8_t length = 0;
  ASSERT_TRUE(Succeeded(activate(h, 1, serial, atr, &length)));
  EXPECT_EQ(Bytes(atr, atr + length), kBuiltInAtr);
  EXPECT_EQ(Bytes(serial, serial + 4), Hex("18 89 9F A2"));
  EXPECT_EQ(Card(h, Hex(kSelectCity)).back(), 0x00);
  // 1E asks for 30 bytes; with the status word the answer is 32.
  Bytes issuer = Card(h, Hex("00 B0 95 00 1E"));
  ASSERT_EQ(issuer.size(), 32u);
  EXPECT_EQ(Bytes(issuer.begin(), issuer.begin() + 2), Hex("75 90"));
  EXPECT_EQ(Bytes(issuer.end() - 2, issuer.end()), Hex("90 00"));
}

TEST_F(StandIn, AnotherPortFailsAsTheRealOpenDoes) {
  EXPECT_TRUE(devops::OpenRefused(open(3, 115200)));
  EXPECT_GT(OpenReader(), 0);
}

TEST_F(StandIn, EnvironmentChoosesTheProfile) {
  testsupport::ScopedEnvironment profile("CARD_SIM_PROFILE", Sample("social-security-card.json"));
  int32_t h = OpenReader();
  ASSERT_GT(h, 0);
  EXPECT_EQ(Activate(h), kSocialSecurityAtr);
  // The built-in sample accepts this same SELECT, so "file not found" confirms the profile a
  // second time, independently of the ATR.
  EXPECT_EQ(Card(h, Hex(kSelectCity)), Hex("6A 82"));
}

TEST_F(StandIn, LocalConfigurationNamesAProfileBesideIt) {
  // The profile is given by bare file name, so it has to be found next to the configuration file
  // that names it.
  scratch_.WriteLocal("CardReader_QK.INI", "[device_config]\nprofile = empty.json\n");
  std::ifstream sample(Sample("empty-field.json"));
  scratch_.WriteLocal("empty.json", std::string(std::istreambuf_iterator<char>(sample), {}));
  int32_t h = OpenReader();
  ASSERT_GT(h, 0);
  int32_t status = 0;
  // The failure is the evidence that the file was used: had it been ignored, the built-in sample
  // would have activated.
  Activate(h, &status);
  EXPECT_FALSE(Succeeded(status)) << "no card in the field";
}

TEST_F(StandIn, WindowsDirectoryConfigurationWhenTheLocalOneNamesNothing) {
  // A local file without a device_config section does not end the search; the one in the Windows
  // directory is consulted next.
  scratch_.WriteLocal("CardReader_QK.INI", "[reader_config]\nport=101\n");
  std::ifstream sample(Sample("social-security-card.json"));
  scratch_.WriteWindows("cardsim-test-profile.json", std::string(std::istreambuf_iterator<char>(sample), {}));
  // Section and key are in capitals here and in small letters elsewhere, so both must be matched
  // without regard to case.
  scratch_.WriteWindows("CardReader_QK.INI", "[DEVICE_CONFIG]\nPROFILE=cardsim-test-profile.json\n");
  int32_t h = OpenReader();
  ASSERT_GT(h, 0);
  EXPECT_EQ(Activate(h), kSocialSecurityAtr);
}

TEST_F(StandIn, BackendNoneIsAReaderThatIsNotThere) {
  scratch_.WriteLocal("CardReader_QK.INI", "[device_config]\nbackend=none\n");
  EXPECT_TRUE(devops::OpenRefused(open(100, 115200)));
  // Every other operation answers the stand-in's "not supported" status.
  uint8_t buffer[300] = {};
  // A starting value other than zero lets the last check show that the refused call left the
  // length alone.
  uint16_t length = 7;
  EXPECT_EQ(transceive(1, Hex(kSelectCity).data(), 15, buffer, &length), 0x00FE);
  // The last byte of the buffer serves as the one-byte length output.
  EXPECT_EQ(samReset(1, 0, 16, buffer, buffer + 299), 0x00FE);
  EXPECT_EQ(readerQr(1, 0, reinterpret_cast<char*>(buffer)), -1);
  EXPECT_EQ(length, 7);
}

TEST_F(StandIn, EnvironmentOverridesTheConfigurationFile) {
  // On its own this file makes every open fail, so a successful open can only come from the
  // variable.
  scratch_.WriteLocal("CardReader_QK.INI", "[device_config]\nbackend=none\n");
  testsupport::ScopedEnvironment backend("CARD_DEVICE_BACKEND", "simulator");
  EXPECT_GT(OpenReader(), 0);
}

TEST_F(StandIn, UnusableConfigurationIsReportedAndOpensNothing) {
  struct Case {
    const char* ini;
    // Null when the case writes no profile file.
    const char* profile;
    const char* message;
  } cases[] = {
      {"[device_config]\nbackend=serial\n", nullptr,
       ".\\CardReader_QK.INI: device_config.backend: unknown backend \"serial\" (simulator, pcsc or none)"},
      {"[device_config]\nprofile=bad.json\n", "{\"card\": {\"uid\": \"0102030\", \"atr\": \"3B00\"}}",
       "bad.json: card.uid: odd number of hexadecimal digits"},
      {"[device_config]\nprofile=missing.json\n", nullptr, "missing.json: cannot be opened"},
  };
  for (const Case& c : cases) {
    // Each case gets a directory of its own, so a bad.json from one case cannot be picked up by
    // another.
    testsupport::ScratchDirectory scratch;
    scratch.WriteLocal("CardReader_QK.INI", c.ini);
    if (c.profile != nullptr) scratch.WriteLocal("bad.json", c.profile);
    testsupport::LoadedLibrary fresh(
        (testsupport::ProgramDirectory() / testsupport::LibraryFileName("mt_32")).string());
    auto freshOpen = fresh.Get<decltype(&::dev_open)>("dev_open");
    ::testing::internal::CaptureStderr();
    int32_t h = freshOpen(100, 115200);
    std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(devops::OpenRefused(h)) << c.ini;
    // Only part of the output is compared, since the message may have other text, such as a path,
    // around it.
    EXPECT_NE(reported.find(c.message), std::string::npos) << reported;
  }
}

TEST_F(StandIn, ProfileChangesApplyWhenNothingIsOpen) {
  testsupport::SetEnvironmentValue("CARD_SIM_PROFILE", Sample("social-security-card.json").c_str());
  // Opened directly because the test closes both readers midway; OpenReader would have TearDown
  // close them a second time.
  int32_t first = open(100, 115200);
  ASSERT_GT(first, 0);
  testsupport::SetEnvironmentValue("CARD_SIM_PROFILE", Sample("city-card-open.json").c_str());
  int32_t second = open(100, 115200);
  ASSERT_GT(second, 0);
  // The variable already names the other profile when the second reader is opened, yet the first
  // reader's profile stays in force for both.
  EXPECT_EQ(Activate(second), kSocialSecurityAtr) << "a reader in use keeps its profile";
  // Both have to be closed before the new profile can apply; one open reader is enough to hold the
  // old one.
  close(first);
  close(second);
  int32_t third = OpenReader();
  ASSERT_GT(third, 0);
  // The first ten bytes equal those of the built-in sample; the eleventh, A3 against ED, tells the
  // two apart.
  EXPECT_EQ(Activate(third), Hex("3B 6C 00 02 86 98 07 01 31 00 A3 3A DC A0 88 36"));
  testsupport::SetEnvironmentValue("CARD_SIM_PROFILE", nullptr);
}

TEST_F(StandIn, ProfileThatCouldNotBeUsedIsReadAgainOnceFixed) {
  scratch_.WriteLocal("fixed.json", "{\"card\": ");
  testsupport::ScopedEnvironment profile("CARD_SIM_PROFILE", "fixed.json");
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(devops::OpenRefused(open(100, 115200)));
  EXPECT_TRUE(devops::OpenRefused(open(100, 115200)));
  std::string reported = ::testing::internal::GetCapturedStderr();
  const size_t first = reported.find("fixed.json");
  ASSERT_NE(first, std::string::npos) << "reported: " << reported;
  EXPECT_EQ(first, reported.rfind("fixed.json")) << "reported once: " << reported;
  std::ifstream sample(Sample("city-card-open.json"));
  scratch_.WriteLocal("fixed.json", std::string(std::istreambuf_iterator<char>(sample), {}));
  int32_t h = OpenReader();
  ASSERT_GT(h, 0);
  EXPECT_EQ(Activate(h), Hex("3B 6C 00 02 86 98 07 01 31 00 A3 3A DC A0 88 36"));
}

TEST_F(StandIn, ContactSlotAnswersWithinTheDocumentedSizes) {
  int32_t h = OpenReader();
  ASSERT_GT(h, 0);
  uint8_t atr[255];
  uint8_t atrLength = 0;
  ASSERT_TRUE(Succeeded(samReset(h, 0, 16, atr, &atrLength)));
  EXPECT_EQ(atrLength, 16);
  EXPECT_FALSE(Succeeded(samReset(h, 1, 16, atr, &atrLength))) << "slot 1 is empty";
  // Slots count from 0, so 3 is the last and 4 the first out of range.
  EXPECT_FALSE(Succeeded(samReset(h, 4, 16, atr, &atrLength))) << "there are four slots";
  Bytes select = Hex("00 A4 00 00 02 10 01");
  uint8_t response[300];
  uint16_t length = 0;
  ASSERT_TRUE(Succeeded(samTransceive(h, 0, select.data(), 7, response, &length)));
  EXPECT_EQ(Bytes(response, response + length), Hex("90 00"));
}

TEST_F(StandIn, MissingBuffersAreRefusedNotFollowed) {
  int32_t h = OpenReader();
  ASSERT_GT(h, 0);
  uint8_t length = 0;
  EXPECT_FALSE(Succeeded(activate(h, 1, nullptr, nullptr, &length)));
  uint16_t responseLength = 0;
  EXPECT_FALSE(Succeeded(transceive(h, nullptr, 5, nullptr, &responseLength)));
  // The command is well formed this time, but the handle is one that no open returned.
  EXPECT_FALSE(Succeeded(transceive(h + 1000, Hex("00 84 00 00 08").data(), 5, nullptr, &responseLength)));
}

TEST_F(StandIn, CardTakenAwayByTheProfile) {
  std::ifstream sample(Sample("city-card-open.json"));
  std::string json(std::istreambuf_iterator<char>(sample), {});
  // The last closing brace ends the outermost object, so the text inserted before it becomes a
  // further top-level member. The leading comma needs at least one member ahead of it.
  json.insert(json.rfind('}'), ", \"faults\": {\"card_removed_after_commands\": 1}");
  scratch_.WriteLocal("removed.json", json);
  testsupport::ScopedEnvironment profile("CARD_SIM_PROFILE", "removed.json");
  int32_t h = OpenReader();
  ASSERT_GT(h, 0);
  ASSERT_FALSE(Activate(h).empty());
  // Activation does not count as a command: this SELECT is the one allowed, answered by 13 data
  // bytes and the status word, and the next command finds no card.
  EXPECT_EQ(Card(h, Hex(kSelectCity)).size(), 15u);
  Bytes command = Hex("00 B0 95 00 1E");
  uint8_t response[300];
  uint16_t length = 0;
  // Sent without Card, which expects every exchange to succeed.
  EXPECT_FALSE(Succeeded(transceive(h, command.data(), 5, response, &length)));
}

TEST_F(StandIn, ReaderQrFunctionGivesGbkText) {
  testsupport::ScopedEnvironment profile("CARD_SIM_PROFILE", Sample("qr-scanner.json"));
  int32_t h = OpenReader();
  ASSERT_GT(h, 0);
  char text[1024];
  ASSERT_GE(readerQr(h, 20, text), 0);
  // Each of the four characters takes two bytes in GBK, written as escapes so that the source
  // file's encoding does not matter.
  EXPECT_STREQ(text, "READER:\xC9\xA8\xC2\xEB\xD6\xA7\xB8\xB6:0001");  // 扫码支付
  EXPECT_LT(readerQr(h + 1000, 20, text), 0) << "not an open handle";
}

class Scanner : public ::testing::Test {
 protected:
  // Only the backend is cleared here; each test sets or clears the profile variable itself before
  // opening.
  Scanner() { testsupport::SetEnvironmentValue("CARD_DEVICE_BACKEND", nullptr); }
  testsupport::ScratchDirectory scratch_;
  testsupport::LoadedLibrary hy_{(testsupport::ProgramDirectory() / testsupport::LibraryFileName("mthy_32")).string()};
  decltype(&::hy_open_device) open = hy_.Get<decltype(&::hy_open_device)>("hy_open_device");
  decltype(&::hy_set_scaner_backlight) backlight =
      hy_.Get<decltype(&::hy_set_scaner_backlight)>("hy_set_scaner_backlight");
  decltype(&::hy_GetTwoDimensionCode) read = hy_.Get<decltype(&::hy_GetTwoDimensionCode)>("hy_GetTwoDimensionCode");
  decltype(&::hy_close_device) close = hy_.Get<decltype(&::hy_close_device)>("hy_close_device");
};

TEST_F(Scanner, ReadsTheCodeShownToIt) {
  testsupport::ScopedEnvironment profile("CARD_SIM_PROFILE", Sample("qr-scanner.json"));
  int32_t h = open(100, 115200);
  ASSERT_GT(h, 0);
  EXPECT_EQ(backlight(h, 1), 0);
  char text[1024];
  ASSERT_GE(read(h, 20, text), 0);
  EXPECT_STREQ(text, "https://pay.example.cn/qr?id=3100000087654321&\xC3\xC5\xD5\xEF=1");  // 门诊
  EXPECT_EQ(backlight(h, 0), 0);
  EXPECT_EQ(close(h), 0);
}

TEST_F(Scanner, AbsentFromTheBuiltInSample) {
  testsupport::SetEnvironmentValue("CARD_SIM_PROFILE", nullptr);
  // This library reports a missing scanner as 0, not as a negative number, so callers must test
  // for a handle greater than 0.
  EXPECT_EQ(open(100, 115200), 0);
}

}  // namespace

// The whole chain through a real pcscd: card library -> reader driver ->
// device stand-in (pcsc backend) -> pcscd -> the virtual readers of vpcd ->
// vpcd_bridge -> the simulated reader of a sample profile. Every sample reads
// exactly as it does with the simulator in process, and the faults of a real
// reader (card taken away, a card or PSAM that stops answering, the daemon
// restarted) give clean results. Run by with-pcscd.sh, which starts pcscd in
// private namespaces.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "environment.h"
#include "virtual_readers.h"
#include "test_support.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using ReadCardInfoFn = int32_t(CARD_CALL*)(char*);
using GetErrMessageFn = int32_t(CARD_CALL*)(int32_t, char*);

using bridge::kCardReader;
using bridge::kPsamReader;
using bridge::WaitUntilReadersHold;

constexpr int kBoundMs = 800;  // pcsc_timeout_ms

std::string Sample(const std::string& name) { return (testsupport::ProgramDirectory() / "profiles" / name).string(); }

// The bridge between the virtual readers and a simulated reader, for one profile.
class Bridge {
 public:
  explicit Bridge(const std::string& profile, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {(testsupport::ProgramDirectory() / "vpcd_bridge").string(), "--profile",
                                     profile, "--card-back-after-ms", "800"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~Bridge() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

class PcscdRead : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_.WriteLocal("CardReader_QK.INI", "[dllname_config]\ndllname=" + testsupport::LibraryFileName("readerdrv") +
                                                 "\n[device_config]\npcsc_reader=" + kCardReader +
                                                 "\npcsc_slot0=" + kPsamReader + "\npcsc_timeout_ms=" +
                                                 std::to_string(kBoundMs) + "\n");
    card_ = std::make_unique<testsupport::LoadedLibrary>(testsupport::LibraryFileName("cardapp"));
    ASSERT_TRUE(card_->loaded());
    readCardInfo_ = card_->Get<ReadCardInfoFn>("CardReadCardInfo");
    getErrMessage_ = card_->Get<GetErrMessageFn>("CardGetErrMessage");
    ASSERT_NE(readCardInfo_, nullptr);
    ASSERT_TRUE(WaitUntilReadersHold(false, false)) << "a bridge of an earlier test is still connected";
  }

  // Reads through pcscd, or with the simulator in process from profile.
  int32_t Read(std::string* line, const std::string& inProcessProfile = "") {
    testsupport::ScopedEnvironment backend("CARD_DEVICE_BACKEND", inProcessProfile.empty() ? "pcsc" : "simulator");
    testsupport::SetEnvironmentValue("CARD_SIM_PROFILE", inProcessProfile.empty() ? nullptr : inProcessProfile.c_str());
    char info[500];
    std::fill(std::begin(info), std::end(info), '#');
    int32_t result = readCardInfo_(info);
    *line = result == 0 ? std::string(info) : std::string();
    return result;
  }

  std::string Message(int32_t code) {
    char text[256] = {};
    getErrMessage_(code, text);
    return text;
  }

  // A sample profile with an addition at the end of its top object.
  std::string Variant(const std::string& sample, const std::string& addition) {
    std::ifstream in(Sample(sample), std::ios::binary);
    std::string json((std::istreambuf_iterator<char>(in)), {});
    json.insert(json.rfind('}'), addition);
    std::string name = "variant-" + std::to_string(++variants_) + ".json";
    scratch_.WriteLocal(name, json);
    return (scratch_.path() / name).string();
  }

  testsupport::ScratchDirectory scratch_;
  std::unique_ptr<testsupport::LoadedLibrary> card_;
  ReadCardInfoFn readCardInfo_ = nullptr;
  GetErrMessageFn getErrMessage_ = nullptr;
  int variants_ = 0;
};

TEST_F(PcscdRead, EverySampleReadsAsWithTheSimulatorInProcess) {
  struct Case {
    const char* profile;
    bool card;
    bool psam;
    const char* failure;  // the read's message, "" when it reads the card
  } cases[] = {{"city-card-protected.json", true, true, ""}, {"city-card-open.json", true, false, ""},
               {"social-security-card.json", true, true, ""}, {"dual-application-card.json", true, true, ""},
               {"empty-field.json", false, true, "寻卡错误，错误码：-200006"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    std::string expected;
    int32_t expectedResult = Read(&expected, Sample(c.profile));
    {
      Bridge bridge(Sample(c.profile));
      ASSERT_TRUE(bridge.started());
      ASSERT_TRUE(WaitUntilReadersHold(c.card, c.psam));
      std::string line;
      EXPECT_EQ(Read(&line), expectedResult);
      EXPECT_EQ(line, expected);
      EXPECT_EQ(expectedResult == 0 ? std::string() : Message(expectedResult), c.failure);
      // Again in the same process: nothing of the first read is left over.
      EXPECT_EQ(Read(&line), expectedResult);
      EXPECT_EQ(line, expected);
    }
    ASSERT_TRUE(WaitUntilReadersHold(false, false));
  }
}

// The card leaves after k commands (the bridge closes the card's connection):
// the read gives the code the simulator in process gives, the session is
// closed, and once the card is back the next read succeeds.
TEST_F(PcscdRead, CardTakenAwayMidReadThenBack) {
  std::string good;
  ASSERT_EQ(Read(&good, Sample("city-card-protected.json")), 0);
  for (int k : {0, 2, 4}) {
    SCOPED_TRACE(k);
    std::string profile = Variant("city-card-protected.json",
                                  ", \"faults\": {\"card_removed_after_commands\": " + std::to_string(k) + "}");
    std::string line;
    int32_t expected = Read(&line, profile);
    ASSERT_LT(expected, 0);
    {
      Bridge bridge(profile);
      ASSERT_TRUE(WaitUntilReadersHold(true, true));
      EXPECT_EQ(Read(&line), expected);
      EXPECT_FALSE(Message(expected).empty());
      ASSERT_TRUE(WaitUntilReadersHold(false, true)) << "pcscd sees the card leave";
      ASSERT_TRUE(WaitUntilReadersHold(true, true)) << "and come back";
      EXPECT_EQ(Read(&line), 0);
      EXPECT_EQ(line, good);
    }
    ASSERT_TRUE(WaitUntilReadersHold(false, false));
  }
}

// A card or PSAM that stops answering in the middle of a read: the read
// gives the communication error of that path once the configured bound has
// passed, and so does the next read while it stays mute. A card that does
// not answer even the reader's request for its UID, at its activation, is
// not found.
TEST_F(PcscdRead, CardOrPsamThatStopsAnsweringGivesItsPathsCommunicationError) {
  const auto bound = std::chrono::milliseconds(kBoundMs);
  struct Case {
    const char* mute;
    int commands;
    int32_t result;
  } cases[] = {
      {"--mute-card-after", 0, -200006},  // the UID request at the activation
      {"--mute-card-after", 1, -200014},  // the city-card selection: the social-security path finds it mute
      {"--mute-card-after", 2, -200014},  // file 0015
      {"--mute-psam-after", 0, -200026},  // the PSAM's selection
      {"--mute-psam-after", 1, -200026},  // its 80 1A
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mute) + " " + std::to_string(c.commands));
    {
      Bridge bridge(Sample("city-card-protected.json"), {c.mute, std::to_string(c.commands)});
      ASSERT_TRUE(WaitUntilReadersHold(true, true));
      std::string line;
      const auto start = Clock::now();
      EXPECT_EQ(Read(&line), c.result);
      EXPECT_GE(Clock::now() - start, bound);
      // That it fails at once, without a second wait, the backend's tests
      // show from the PC/SC calls made.
      EXPECT_EQ(Read(&line), c.result);
    }
    ASSERT_TRUE(WaitUntilReadersHold(false, false));
  }
}

// pcscd stopped and started again between two reads: the first read after
// the restart succeeds; a read while it is stopped fails as without a daemon.
TEST_F(PcscdRead, PcscdRestartedBetweenReadsCostsNoRead) {
  const char* control = std::getenv("CARD_PCSCD_CONTROL");
  ASSERT_NE(control, nullptr) << "run by with-pcscd.sh";
  auto daemon = [&](const char* what) { return std::system((std::string(control) + " " + what).c_str()); };
  std::string expected;
  ASSERT_EQ(Read(&expected, Sample("city-card-protected.json")), 0);
  Bridge bridge(Sample("city-card-protected.json"));
  ASSERT_TRUE(WaitUntilReadersHold(true, true));
  std::string line;
  ASSERT_EQ(Read(&line), 0);
  ASSERT_EQ(daemon("stop"), 0);
  ASSERT_EQ(daemon("start"), 0);
  ASSERT_TRUE(WaitUntilReadersHold(true, true)) << "the bridge is back on the new daemon's readers";
  EXPECT_EQ(Read(&line), 0);
  EXPECT_EQ(line, expected);
  ASSERT_EQ(daemon("stop"), 0);
  EXPECT_EQ(Read(&line), -200001);
  ASSERT_EQ(daemon("start"), 0);
  ASSERT_TRUE(WaitUntilReadersHold(true, true));
  EXPECT_EQ(Read(&line), 0);
  EXPECT_EQ(line, expected);
}

TEST_F(PcscdRead, NoReaderFailsAsTheRealOpen) {
  // No bridge: the readers are there but hold nothing; with a name that
  // matches no reader the open fails as with no reader at all.
  scratch_.WriteLocal("CardReader_QK.INI", "[dllname_config]\ndllname=" + testsupport::LibraryFileName("readerdrv") +
                                               "\n[device_config]\npcsc_reader=Kiosk\n");
  std::string line;
  testing::internal::CaptureStderr();
  int32_t result = Read(&line);
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(result, -200001);
  EXPECT_NE(said.find("device_config.pcsc_reader: no reader matches \"Kiosk\""), std::string::npos) << said;
  EXPECT_FALSE(Message(result).empty());
}

}  // namespace

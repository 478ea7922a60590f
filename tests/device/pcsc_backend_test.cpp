// The pcsc backend against a scripted PC/SC: which readers it takes, what an
// activation and an exchange give, what it keeps from one read to the next,
// and every fault a real reader shows (no service, a service restarted, no
// reader, readers that change, a card or reader gone mid-read, an empty
// answer, a card reset by another program, a card or module that stops
// answering).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "device_contract.h"
#include "fake_pcsc.h"
#include "pcsc_backend.h"
#include "reader_choice.h"
#include "test_support.h"

namespace {

using device::pcsc::ChooseReaders;
using device::pcsc::ListedReader;
using device::pcsc::PcscBackend;
using device::pcsc::PcscSettings;
using device::pcsc::ReaderChoice;
using fakepcsc::Bytes;
using fakepcsc::FakePcsc;
using fakepcsc::FakeReader;
namespace status = devops::status;
namespace pc = plat::pcsc;

Bytes Hex(const char* text) { return testsupport::HexBytes(text); }

const Bytes kContactlessAtr = Hex("3B 8C 80 01 86 98 07 01 31 00 ED 78 24 5D ED A6 5A");
const Bytes kSamAtr = Hex("3B 6C 00 02 53 53 43 33 A3 3A DC A0 88 36 46 8D");

// A card that gives its UID and answers 90 00 with the command's INS echoed.
Bytes EchoCard(const Bytes& command) {
  if (command == Hex("FF CA 00 00 00")) return Hex("18 89 9F A2 90 00");
  return Bytes{command[1], 0x90, 0x00};
}

PcscSettings Settings(const char* card = "", const char* slot0 = "", uint32_t timeoutMs = 0) {
  PcscSettings s;
  std::snprintf(s.cardReader.data(), s.cardReader.size(), "%s", card);
  std::snprintf(s.slotReaders[0].data(), s.slotReaders[0].size(), "%s", slot0);
  std::snprintf(s.origin.data(), s.origin.size(), "%s", ".\\CardReader_QK.INI");
  s.timeoutMs = timeoutMs;
  return s;
}

// ---- which readers ----------------------------------------------------------

struct ChoiceCase {
  const char* name;
  std::vector<FakeReader> readers;  // name, card present, ATR
  PcscSettings settings;
  int card;
  int slot0;
  int slot1;
  device::pcsc::ChoiceReason why;  // of the field's reader
};

TEST(PcscReaderChoice, NamedReadersAndTheRestInOrder) {
  using Why = device::pcsc::ChoiceReason;
  auto reader = [](const char* name, bool card, const Bytes& atr) {
    FakeReader r;
    r.name = name;
    r.cardPresent = card;
    r.atr = atr;
    return r;
  };
  const ChoiceCase cases[] = {
      {"contactless answer first, whatever the order",
       {reader("SAM reader 0", true, kSamAtr), reader("Desk reader 1", true, kContactlessAtr)}, Settings(), 1, 0, -1, Why::kContactlessCard},
      {"a reader named for contactless cards",
       {reader("Two 00 ICC", true, kSamAtr), reader("Two 01 PICC", false, {})}, Settings(), 1, 0, -1,
       Why::kContactlessName},
      {"else the first holding a card",
       {reader("A", false, {}), reader("B", true, kSamAtr), reader("C", true, kSamAtr)}, Settings(), 1, 0, 2,
       Why::kHoldsCard},
      {"else the first", {reader("A", false, {}), reader("B", false, {})}, Settings(), 0, 1, -1, Why::kFirst},
      {"names are fragments, letter case ignored",
       {reader("Maker Desk 0", true, kSamAtr), reader("Maker SAM 1", true, kSamAtr)}, Settings("desk", "sam"), 0, 1,
       -1, Why::kNamed},
      {"a slot named takes its reader away from the field",
       {reader("X PICC", true, kContactlessAtr), reader("Y", true, kSamAtr)}, Settings("", "picc"), 1, 0, -1,
       Why::kHoldsCard},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ListedReader> listed(c.readers.size());
    for (size_t i = 0; i < c.readers.size(); ++i) {
      listed[i].name = c.readers[i].name.c_str();
      listed[i].cardPresent = c.readers[i].cardPresent;
      std::copy(c.readers[i].atr.begin(), c.readers[i].atr.end(), listed[i].atr.begin());
      listed[i].atrLength = c.readers[i].atr.size();
    }
    ReaderChoice choice;
    char message[200] = {};
    ASSERT_TRUE(ChooseReaders(c.settings, listed.data(), static_cast<int>(listed.size()), &choice, message,
                              sizeof message));
    EXPECT_EQ(choice.cardReader, c.card);
    EXPECT_EQ(choice.slotReaders[0], c.slot0);
    EXPECT_EQ(choice.slotReaders[1], c.slot1);
    EXPECT_EQ(choice.cardReason, c.why);
    EXPECT_EQ(choice.slotReasons[0], c.settings.slotReaders[0][0] != '\0' ? Why::kNamed : Why::kNextLeft);
  }
}

TEST(PcscReaderChoice, NameThatMatchesNothingNamesTheKey) {
  ListedReader one;
  one.name = "Desk reader";
  ReaderChoice choice;
  char message[200] = {};
  EXPECT_FALSE(ChooseReaders(Settings("kiosk"), &one, 1, &choice, message, sizeof message));
  EXPECT_STREQ(message, ".\\CardReader_QK.INI: device_config.pcsc_reader: no reader matches \"kiosk\"");
  EXPECT_FALSE(ChooseReaders(Settings("", "sam"), &one, 1, &choice, message, sizeof message));
  EXPECT_STREQ(message, ".\\CardReader_QK.INI: device_config.pcsc_slot0: no reader matches \"sam\"");
}

// ---- the backend ------------------------------------------------------------

using Clock = std::chrono::steady_clock;
constexpr uint32_t kBoundMs = 300;
constexpr auto kBound = std::chrono::milliseconds(kBoundMs);

class PcscBackendTest : public ::testing::Test {
 protected:
  PcscBackendTest() {
    FakeReader card;
    card.name = "Desk reader PICC 0";
    card.atr = kContactlessAtr;
    card.card = EchoCard;
    FakeReader sam;
    sam.name = "Desk reader SAM 1";
    sam.atr = kSamAtr;
    sam.protocol = pc::kProtocolT0;
    sam.card = [](const Bytes& c) { return Bytes{c[1], 0x90, 0x00}; };
    fake_.readers = {card, sam};
  }

  std::unique_ptr<PcscBackend> Backend(const PcscSettings& settings = Settings()) {
    return std::make_unique<PcscBackend>(fake_, settings);
  }

  int32_t Activate(PcscBackend& b, int32_t h, Bytes* atr = nullptr, Bytes* serial = nullptr) {
    uint8_t s[10];
    uint8_t a[255];
    uint8_t n = 0;
    int32_t result = b.RfActivate(h, 1, s, a, &n);
    if (atr != nullptr) *atr = Bytes(a, a + n);
    if (serial != nullptr) *serial = Bytes(s, s + 10);
    return result;
  }

  // Sends a command to the card (slot -1) or a module; the answer, or the
  // status on failure.
  int32_t Send(PcscBackend& b, int32_t h, int slot, const Bytes& command, Bytes* answer) {
    uint8_t response[300];
    std::memset(response, 0xEE, sizeof response);
    uint16_t n = 0xFFFF;
    int32_t length = static_cast<int32_t>(command.size());
    int32_t result = slot < 0 ? b.RfTransceive(h, command.data(), length, response, &n)
                              : b.SamTransceive(h, slot, command.data(), length, response, &n);
    answer->assign(response, response + (n <= 258 ? n : 0));
    if (result != status::kOk) {
      EXPECT_EQ(n, 0);
    }
    return result;
  }
  int32_t Card(PcscBackend& b, int32_t h, const Bytes& command, Bytes* answer) {
    return Send(b, h, -1, command, answer);
  }
  int32_t Module(PcscBackend& b, int32_t h, const Bytes& command, Bytes* answer) {
    return Send(b, h, 0, command, answer);
  }
  int32_t ResetModule(PcscBackend& b, int32_t h, Bytes* atr = nullptr) {
    uint8_t a[255];
    uint8_t n = 0;
    int32_t result = b.SamReset(h, 0, 16, a, &n);
    if (atr != nullptr) *atr = Bytes(a, a + n);
    return result;
  }

  // One read as the driver makes it on the protected city path, every step checked.
  void Read(PcscBackend& b) {
    int32_t h = b.DevOpen(100, 115200);
    ASSERT_GT(h, 0);
    Bytes answer;
    ASSERT_EQ(Activate(b, h), status::kOk);
    ASSERT_EQ(Card(b, h, Hex("00 B0 95 00 1E"), &answer), status::kOk);
    ASSERT_EQ(ResetModule(b, h), status::kOk);
    ASSERT_EQ(Module(b, h, Hex("00 A4 00 00 02 10 01"), &answer), status::kOk);
    ASSERT_EQ(b.RfHaltCpu(h), status::kOk);
    ASSERT_EQ(b.DevClose(h), status::kOk);
  }

  // Lets the calls stuck in the fake return, and waits until every session
  // has ended (released its context), so that none outlives the fake.
  void EndStuckCalls(int liveContexts = 0) {
    fake_.Release();
    for (int i = 0; i < 250 && fake_.OpenContexts() > liveContexts; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(fake_.OpenContexts(), liveContexts);
  }

  FakePcsc fake_;
};

TEST_F(PcscBackendTest, OpenFailsAsTheRealOpenWithoutServiceOrReader) {
  auto b = Backend();
  fake_.serviceRunning = false;
  EXPECT_EQ(b->DevOpen(100, 115200), -1);
  fake_.serviceRunning = true;
  std::vector<FakeReader> readers = fake_.readers;
  fake_.readers.clear();
  EXPECT_EQ(b->DevOpen(100, 115200), -1);
  EXPECT_FALSE(b->HasOpenHandles());
  // The reader plugged in: the next open works on the context already made.
  fake_.readers = readers;
  int32_t h = b->DevOpen(100, 115200);
  EXPECT_GT(h, 0);
  EXPECT_EQ(fake_.Count("EstablishContext"), 2u) << "once without service, then once";
  EXPECT_EQ(fake_.OpenContexts(), 1);
  b->DevClose(h);
}

TEST_F(PcscBackendTest, ConfiguredNameThatMatchesNothingFailsTheOpen) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Backend(Settings("kiosk"))->DevOpen(100, 115200), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("device_config.pcsc_reader: no reader matches \"kiosk\""),
            std::string::npos);
}

TEST_F(PcscBackendTest, ActivationGivesTheReadersAnswerToResetAndTheUid) {
  auto b = Backend();
  int32_t h = b->DevOpen(100, 115200);
  ASSERT_GT(h, 0);
  Bytes atr, serial;
  ASSERT_EQ(Activate(*b, h, &atr, &serial), status::kOk);
  EXPECT_EQ(atr, kContactlessAtr);
  EXPECT_EQ(serial, Hex("18 89 9F A2 00 00 00 00 00 00"));
  Bytes answer;
  EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &answer), status::kOk);
  EXPECT_EQ(answer, Hex("84 90 00"));
  EXPECT_EQ(fake_.calls.back(), "Transmit Desk reader PICC 0 0084000008");

  // A reader without GET DATA for the UID: no serial number, still a card.
  fake_.readers[0].card = [](const Bytes&) { return Hex("6A 81"); };
  ASSERT_EQ(Activate(*b, h, &atr, &serial), status::kOk);
  EXPECT_EQ(serial, Bytes(10, 0));
  EXPECT_EQ(fake_.Count("Reconnect 1"), 2u) << "each activation resets the card";
  EXPECT_EQ(b->DevClose(h), status::kOk);
  EXPECT_EQ(fake_.connected, 0);
}

// What a session keeps from one read to the next, with the steps on the
// caller's thread and handed to the session's own.
TEST_F(PcscBackendTest, SessionKeptFromOneReadToTheNext) {
  const char* counted[] = {"EstablishContext", "ListReaders", "Connect Desk reader PICC", "Connect Desk reader SAM",
                           "Reconnect 1", "Disconnect 0", "Disconnect 1", "Disconnect 2", "ReleaseContext"};
  for (uint32_t bound : {0u, 3000u}) {
    SCOPED_TRACE(bound);
    fake_.calls.clear();
    {
      auto b = Backend(Settings("", "", bound));
      ASSERT_NO_FATAL_FAILURE(Read(*b));
      // The first read: a context, the readers chosen, each card connected
      // and reset (neither was left reset by this session).
      EXPECT_EQ(fake_.Count("EstablishContext"), 1u);
      EXPECT_EQ(fake_.Count("Reconnect 1"), 2u);
      std::map<std::string, size_t> first;
      for (const char* call : counted) first[call] = fake_.Count(call);
      for (int read = 0; read < 3; ++read) ASSERT_NO_FATAL_FAILURE(Read(*b));
      // Each later read: the list asked for, the card connected (it was let
      // go with a reset) and let go with a reset at its halt, the module
      // reset on its kept connection; no context, no module power-up.
      std::map<std::string, size_t> perRead = {{"ListReaders", 1}, {"Connect Desk reader PICC", 1},
                                               {"Reconnect 1", 1}, {"Disconnect 1", 1}};
      for (const char* call : counted) {
        SCOPED_TRACE(call);
        EXPECT_EQ(fake_.Count(call) - first[call], 3 * perRead[call]);
      }
      EXPECT_EQ(fake_.connected, 1) << "the module";
    }
    // The backend gone: the module let go, the context released.
    EXPECT_EQ(fake_.Count("Disconnect 0"), 1u);
    EXPECT_EQ(fake_.Count("ReleaseContext"), 1u);
    EXPECT_EQ(fake_.connected, 0);
  }
}

TEST_F(PcscBackendTest, CardStillConnectedAtTheLastCloseIsLetGoWithAReset) {
  auto b = Backend();
  int32_t h = b->DevOpen(100, 115200);
  ASSERT_EQ(Activate(*b, h), status::kOk);
  ASSERT_EQ(ResetModule(*b, h), status::kOk);
  int32_t second = b->DevOpen(100, 115200);
  EXPECT_EQ(b->DevClose(h), status::kOk);
  EXPECT_EQ(fake_.Count("Disconnect"), 0u) << "another handle is open";
  EXPECT_EQ(b->DevClose(second), status::kOk);
  EXPECT_EQ(fake_.CallsStartingWith("Disconnect"), std::vector<std::string>{"Disconnect 1"});
  EXPECT_EQ(fake_.connected, 1) << "the module stays connected";
}

TEST_F(PcscBackendTest, ServiceRestartedBetweenReadsCostsNoRead) {
  auto b = Backend();
  ASSERT_NO_FATAL_FAILURE(Read(*b));
  fake_.RestartService();
  ASSERT_NO_FATAL_FAILURE(Read(*b));
  EXPECT_EQ(fake_.Count("EstablishContext"), 2u);
  EXPECT_EQ(fake_.Count("Connect Desk reader SAM"), 2u) << "the module connected on the new context";
  // A service that stays away fails the open as the real one does, until it is back.
  fake_.serviceRunning = false;
  EXPECT_EQ(b->DevOpen(100, 115200), -1);
  fake_.serviceRunning = true;
  fake_.RestartService();
  ASSERT_NO_FATAL_FAILURE(Read(*b));
}

TEST_F(PcscBackendTest, ReadersChosenAgainWhenTheListChanges) {
  auto b = Backend();
  ASSERT_NO_FATAL_FAILURE(Read(*b));
  FakeReader other;
  other.name = "Other reader 2";
  other.cardPresent = false;
  fake_.readers.push_back(other);
  ASSERT_NO_FATAL_FAILURE(Read(*b));
  EXPECT_EQ(fake_.Count("EstablishContext"), 1u) << "the same context";
  EXPECT_EQ(fake_.Count("Disconnect 0"), 1u) << "the module let go when the readers were chosen again";
  EXPECT_EQ(fake_.Count("Connect Desk reader SAM"), 2u);
  // The module's reader unplugged: slot 0 goes to the reader left, which holds nothing.
  fake_.readers.erase(fake_.readers.begin() + 1);
  int32_t h = b->DevOpen(100, 115200);
  ASSERT_GT(h, 0);
  EXPECT_EQ(Activate(*b, h), status::kOk);
  EXPECT_EQ(ResetModule(*b, h), status::kNoCard);
  b->DevClose(h);
}

TEST_F(PcscBackendTest, ModuleTakenOutAndPutBackBetweenReadsIsConnectedAnew) {
  auto b = Backend();
  ASSERT_NO_FATAL_FAILURE(Read(*b));
  ++fake_.readers[1].insertion;
  ASSERT_NO_FATAL_FAILURE(Read(*b));
  EXPECT_EQ(fake_.Count("Connect Desk reader SAM"), 2u);
}

TEST_F(PcscBackendTest, AnswerWithoutStatusWordIsAnErrorNeverStaleBytes) {
  auto b = Backend();
  int32_t h = b->DevOpen(100, 115200);
  ASSERT_EQ(Activate(*b, h), status::kOk);
  for (const Bytes& cut : {Bytes{}, Bytes{0x90}}) {
    fake_.nextTransmits.push_back({pc::kSuccess, cut});
    Bytes answer;
    EXPECT_EQ(Card(*b, h, Hex("00 B0 95 00 10"), &answer), status::kNoCard);
    // The session is closed: nothing more reaches the card until it is activated again.
    EXPECT_EQ(Card(*b, h, Hex("00 B0 95 00 10"), &answer), status::kNoCard);
    size_t resets = fake_.Count("Reconnect 1");
    ASSERT_EQ(Activate(*b, h), status::kOk);
    EXPECT_EQ(fake_.Count("Reconnect 1"), resets + 1) << "the card was let go as it was: reset on connecting";
    EXPECT_EQ(Card(*b, h, Hex("00 B0 95 00 10"), &answer), status::kOk);
  }
  b->DevClose(h);
}

TEST_F(PcscBackendTest, CardOrReaderGoneMidRead) {
  struct Case {
    const char* name;
    pc::Result result;
    int32_t status;
  } cases[] = {
      {"card taken away", pc::kRemovedCard, status::kNoCard},
      {"nothing transacted", pc::kNotTransacted, status::kNoCard},
      {"reader removed", pc::kReaderUnavailable, status::kNoDevice},
      {"service stopped", pc::kNoService, status::kNoDevice},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.calls.clear();
    auto b = Backend();
    int32_t h = b->DevOpen(100, 115200);
    ASSERT_EQ(Activate(*b, h), status::kOk);
    fake_.nextTransmits.push_back({c.result, {}});
    Bytes answer;
    EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &answer), c.status);
    EXPECT_EQ(fake_.connected, 0) << "the connection is closed";
    EXPECT_EQ(b->RfHaltCpu(h), status::kNoCard);
    EXPECT_EQ(b->DevClose(h), status::kOk);
  }
  // The card back: the next read works.
  auto b = Backend();
  int32_t h = b->DevOpen(100, 115200);
  EXPECT_EQ(Activate(*b, h), status::kOk);
  fake_.readers[0].cardPresent = false;
  EXPECT_EQ(Activate(*b, h), status::kNoCard);
  b->DevClose(h);
}

TEST_F(PcscBackendTest, CardResetByAnotherProgramIsTakenBackOnce) {
  auto b = Backend();
  int32_t h = b->DevOpen(100, 115200);
  ASSERT_EQ(Activate(*b, h), status::kOk);
  fake_.calls.clear();
  fake_.nextTransmits.push_back({pc::kResetCard, {}});
  Bytes answer;
  EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &answer), status::kOk);
  EXPECT_EQ(answer, Hex("84 90 00"));
  EXPECT_EQ(fake_.Count("Reconnect 0"), 1u) << "reconnected, leaving the card as it is";
  EXPECT_EQ(fake_.Count("Transmit"), 2u);

  // Reset again at once: a clean failure, no loop.
  fake_.nextTransmits.push_back({pc::kResetCard, {}});
  fake_.nextTransmits.push_back({pc::kResetCard, {}});
  EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &answer), status::kNoCard);
  EXPECT_EQ(fake_.Count("Transmit"), 4u);
  EXPECT_EQ(fake_.connected, 0);
  b->DevClose(h);
}

// A card that stops answering in the middle of a read: the exchange fails
// after the bound; then, until the stuck call returns, the card is found
// again as it was and every exchange with it fails at once, while the module
// works on. The caller's buffer is never written after the exchange failed.
TEST_F(PcscBackendTest, CardThatStopsAnsweringFailsAfterTheBoundThenAtOnce) {
  auto b = Backend(Settings("", "", kBoundMs));
  int32_t h = b->DevOpen(100, 115200);
  Bytes atr, serial;
  ASSERT_EQ(Activate(*b, h, &atr, &serial), status::kOk);
  fake_.Hang("Desk reader PICC 0");
  const Bytes select = Hex("00 A4 04 00 09 A0 00 00 00 03 86 98 07 01 00");
  uint8_t response[300];
  std::memset(response, 0xEE, sizeof response);
  uint16_t n = 0xFFFF;
  Clock::time_point start = Clock::now();
  EXPECT_EQ(b->RfTransceive(h, select.data(), static_cast<int32_t>(select.size()), response, &n),
            status::kTimedOut);
  Clock::duration took = Clock::now() - start;
  EXPECT_GE(took, kBound);
  EXPECT_LT(took, kBound + std::chrono::seconds(1));
  EXPECT_EQ(n, 0);

  start = Clock::now();
  Bytes again, againSerial, answer;
  EXPECT_EQ(Activate(*b, h, &again, &againSerial), status::kOk);
  EXPECT_EQ(again, atr);
  EXPECT_EQ(againSerial, serial);
  EXPECT_EQ(Card(*b, h, Hex("00 B0 95 00 1E"), &answer), status::kTimedOut);
  EXPECT_NE(b->RfHaltCpu(h), status::kOk);
  EXPECT_LT(Clock::now() - start, kBound) << "none of them waited";
  EXPECT_EQ(ResetModule(*b, h), status::kOk);
  EXPECT_EQ(Module(*b, h, Hex("00 84 00 00 08"), &answer), status::kOk);
  EXPECT_EQ(fake_.Count("EstablishContext"), 2u) << "the module on a new session";
  EXPECT_EQ(b->DevClose(h), status::kOk);

  // The stuck call returns: its session ends, and the card is activated for real again.
  ASSERT_NO_FATAL_FAILURE(EndStuckCalls(1));
  EXPECT_EQ(std::count(std::begin(response), std::end(response), 0xEE), 300);
  h = b->DevOpen(100, 115200);
  size_t connects = fake_.Count("Connect Desk reader PICC");
  EXPECT_EQ(Activate(*b, h), status::kOk);
  EXPECT_EQ(fake_.Count("Connect Desk reader PICC"), connects + 1);
  EXPECT_EQ(Card(*b, h, select, &answer), status::kOk);
  b->DevClose(h);
}

// A module that stops answering: its exchange fails after the bound; the
// next read finds the card working and the module as it was, mute.
TEST_F(PcscBackendTest, ModuleThatStopsAnsweringLeavesTheCardWorking) {
  auto b = Backend(Settings("", "", kBoundMs));
  int32_t h = b->DevOpen(100, 115200);
  Bytes moduleAtr, answer;
  ASSERT_EQ(ResetModule(*b, h, &moduleAtr), status::kOk);
  fake_.Hang("Desk reader SAM 1");
  EXPECT_EQ(Module(*b, h, Hex("00 A4 00 00 02 10 01"), &answer), status::kTimedOut);
  EXPECT_EQ(b->DevClose(h), status::kOk);

  h = b->DevOpen(100, 115200);
  ASSERT_GT(h, 0);
  Clock::time_point start = Clock::now();
  EXPECT_EQ(Activate(*b, h), status::kOk);
  EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &answer), status::kOk);
  Bytes again;
  EXPECT_EQ(ResetModule(*b, h, &again), status::kOk);
  EXPECT_EQ(again, moduleAtr);
  EXPECT_EQ(Module(*b, h, Hex("00 A4 00 00 02 10 01"), &answer), status::kTimedOut);
  EXPECT_LT(Clock::now() - start, kBound) << "none of them waited";
  b->DevClose(h);
  b.reset();
  ASSERT_NO_FATAL_FAILURE(EndStuckCalls());
}

// A card that never answers its activation is not found while the call is stuck.
TEST_F(PcscBackendTest, CardThatNeverAnswersItsActivationIsNotFound) {
  auto b = Backend(Settings("", "", kBoundMs));
  int32_t h = b->DevOpen(100, 115200);
  fake_.Hang("Desk reader PICC 0");
  EXPECT_EQ(Activate(*b, h), status::kTimedOut);
  Clock::time_point start = Clock::now();
  EXPECT_EQ(Activate(*b, h), status::kTimedOut);
  EXPECT_LT(Clock::now() - start, kBound) << "it did not wait again";
  b->DevClose(h);
  b.reset();
  ASSERT_NO_FATAL_FAILURE(EndStuckCalls());
}

TEST_F(PcscBackendTest, PsamSlotsOnTheirReaders) {
  fake_.readers[1].card = [](const Bytes& c) {
    // A T=0 module that wants Le 08 for its challenge.
    if (c == Hex("00 84 00 00 00")) return Hex("6C 08");
    if (c == Hex("00 84 00 00 08")) return Hex("01 02 03 04 05 06 07 08 90 00");
    return Hex("61 10");
  };
  auto b = Backend();
  int32_t h = b->DevOpen(100, 115200);
  Bytes atr, answer;
  ASSERT_EQ(ResetModule(*b, h, &atr), status::kOk);
  EXPECT_EQ(atr, kSamAtr);
  ASSERT_EQ(Module(*b, h, Hex("00 84 00 00 00"), &answer), status::kOk);
  EXPECT_EQ(answer, Hex("01 02 03 04 05 06 07 08 90 00"));
  // 61 xx is the driver's to fetch.
  ASSERT_EQ(Module(*b, h, Hex("00 A4 00 00 02 3F 00"), &answer), status::kOk);
  EXPECT_EQ(answer, Hex("61 10"));
  // Slot 1 has no reader; slot 4 does not exist.
  uint8_t a[255];
  uint8_t n = 0;
  EXPECT_EQ(b->SamReset(h, 1, 16, a, &n), status::kNoDevice);
  EXPECT_EQ(b->SamReset(h, 4, 16, a, &n), status::kBadArgument);
  EXPECT_EQ(b->SamRelease(h, 0), status::kOk);
  EXPECT_EQ(fake_.Count("Disconnect 2"), 1u) << "a released module is powered off";
  b->DevClose(h);
}

// A memory card through the PC/SC storage-card commands.
TEST_F(PcscBackendTest, MemoryCardThroughStorageCommands) {
  Bytes loaded;
  fake_.readers[0].card = [&](const Bytes& c) {
    if (c.size() == 11 && c[1] == 0x82) {
      loaded.assign(c.begin() + 5, c.end());
      return Hex("90 00");
    }
    if (c[1] == 0x86) return loaded == Hex("A0 A1 A2 A3 A4 A5") && c[8] == 0x60 ? Hex("90 00") : Hex("63 00");
    if (c == Hex("FF B0 00 04 10")) return Hex("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 90 00");
    if (c.size() == 21 && c[1] == 0xD6) return Hex("90 00");
    return Hex("6A 81");
  };
  auto b = Backend();
  int32_t h = b->DevOpen(100, 115200);
  uint8_t serial[10];
  ASSERT_EQ(b->RfFind(h, 1, serial), status::kOk);
  const Bytes keyA = Hex("A0 A1 A2 A3 A4 A5");
  ASSERT_EQ(b->M1Authenticate(h, 0, 4, keyA.data()), status::kOk);
  EXPECT_EQ(fake_.calls[fake_.calls.size() - 2], "Transmit Desk reader PICC 0 FF82000006A0A1A2A3A4A5");
  EXPECT_EQ(fake_.calls.back(), "Transmit Desk reader PICC 0 FF860000050100046000");
  EXPECT_EQ(b->M1Authenticate(h, 1, 4, keyA.data()), status::kRefused) << "key B is another key";
  uint8_t block[16];
  ASSERT_EQ(b->M1Read(h, 4, block), status::kOk);
  EXPECT_EQ(Bytes(block, block + 16), Hex("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"));
  EXPECT_EQ(b->M1Write(h, 4, block), status::kOk);
  EXPECT_EQ(fake_.calls.back(), "Transmit Desk reader PICC 0 FFD6000410000102030405060708090A0B0C0D0E0F");
  EXPECT_EQ(b->M1Read(h, 5, block), status::kRefused);
  b->DevClose(h);
}

TEST_F(PcscBackendTest, OperationsAReaderCannotDoAreNotSupported) {
  auto b = Backend();
  int32_t h = b->DevOpen(100, 115200);
  int32_t value = 0;
  EXPECT_EQ(b->M1ReadValue(h, 4, &value), 0x00FE);
  EXPECT_EQ(b->M1Increment(h, 4, 1), 0x00FE);
  EXPECT_EQ(b->PadSetMode(1), 0x00FE);
  EXPECT_EQ(b->ScannerOpen(100, 9600), 0);
  EXPECT_EQ(b->DevClose(h), status::kOk);
  EXPECT_EQ(b->DevClose(h), status::kNoDevice);
}

}  // namespace

// The pcsc backend against a scripted PC/SC: which readers it takes, what an
// activation and an exchange give, and every fault a real reader shows (no
// service, no reader, a card or reader gone mid-read, an empty answer, a card
// reset by another program, a card that never answers).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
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
};

TEST(PcscReaderChoice, NamedReadersAndTheRestInOrder) {
  auto reader = [](const char* name, bool card, const Bytes& atr) {
    FakeReader r;
    r.name = name;
    r.cardPresent = card;
    r.atr = atr;
    return r;
  };
  const ChoiceCase cases[] = {
      {"contactless answer first, whatever the order",
       {reader("SAM reader 0", true, kSamAtr), reader("Desk reader 1", true, kContactlessAtr)}, Settings(), 1, 0, -1},
      {"a reader named for contactless cards",
       {reader("Two 00 ICC", true, kSamAtr), reader("Two 01 PICC", false, {})}, Settings(), 1, 0, -1},
      {"else the first holding a card",
       {reader("A", false, {}), reader("B", true, kSamAtr), reader("C", true, kSamAtr)}, Settings(), 1, 0, 2},
      {"else the first", {reader("A", false, {}), reader("B", false, {})}, Settings(), 0, 1, -1},
      {"names are fragments, letter case ignored",
       {reader("Maker Desk 0", true, kSamAtr), reader("Maker SAM 1", true, kSamAtr)}, Settings("desk", "sam"), 0, 1,
       -1},
      {"a slot named takes its reader away from the field",
       {reader("X PICC", true, kContactlessAtr), reader("Y", true, kSamAtr)}, Settings("", "picc"), 1, 0, -1},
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

  // Sends a command to the card; the answer, or the status on failure.
  int32_t Card(PcscBackend& b, int32_t h, const Bytes& command, Bytes* answer) {
    uint8_t response[300];
    std::memset(response, 0xEE, sizeof response);
    uint16_t n = 0xFFFF;
    int32_t result = b.RfTransceive(h, command.data(), static_cast<int32_t>(command.size()), response, &n);
    answer->assign(response, response + (n <= 258 ? n : 0));
    if (result != status::kOk) {
      EXPECT_EQ(n, 0);
    }
    return result;
  }

  FakePcsc fake_;
};

TEST_F(PcscBackendTest, OpenFailsAsTheRealOpenWithoutServiceOrReader) {
  fake_.serviceRunning = false;
  EXPECT_EQ(Backend()->DevOpen(100, 115200), -1);
  fake_.serviceRunning = true;
  fake_.readers.clear();
  auto b = Backend();
  EXPECT_EQ(b->DevOpen(100, 115200), -1);
  EXPECT_FALSE(b->HasOpenHandles());
  EXPECT_EQ(fake_.CallsStartingWith("ReleaseContext").size(), 1u) << "the context of a failed open is released";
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
  EXPECT_EQ(fake_.CallsStartingWith("Reconnect 1").size(), 1u) << "a second activation resets the card";
  EXPECT_EQ(b->DevClose(h), status::kOk);
  EXPECT_EQ(fake_.connected, 0);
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
    ASSERT_EQ(Activate(*b, h), status::kOk);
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
  EXPECT_EQ(fake_.CallsStartingWith("Reconnect 0").size(), 1u) << "reconnected, leaving the card as it is";
  EXPECT_EQ(fake_.CallsStartingWith("Transmit").size(), 2u);

  // Reset again at once: a clean failure, no loop.
  fake_.nextTransmits.push_back({pc::kResetCard, {}});
  fake_.nextTransmits.push_back({pc::kResetCard, {}});
  EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &answer), status::kNoCard);
  EXPECT_EQ(fake_.CallsStartingWith("Transmit").size(), 4u);
  EXPECT_EQ(fake_.connected, 0);
  b->DevClose(h);
}

TEST_F(PcscBackendTest, CardThatNeverAnswersIsGivenUpAfterTheBound) {
  auto b = Backend(Settings("", "", 200));
  int32_t h = b->DevOpen(100, 115200);
  ASSERT_EQ(Activate(*b, h), status::kOk);
  fake_.Hang();
  Bytes answer;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &answer), status::kTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  // While the call is stuck, every card operation fails at once.
  start = std::chrono::steady_clock::now();
  EXPECT_NE(Activate(*b, h), status::kOk);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  fake_.Release();
  // Once it has returned, the card can be activated again.
  for (int i = 0; i < 100 && Activate(*b, h) != status::kOk; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &answer), status::kOk);
  b->DevClose(h);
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
  uint8_t atr[255];
  uint8_t n = 0;
  ASSERT_EQ(b->SamReset(h, 0, 16, atr, &n), status::kOk);
  EXPECT_EQ(Bytes(atr, atr + n), kSamAtr);
  uint8_t response[300];
  uint16_t length = 0;
  const Bytes challenge = Hex("00 84 00 00 00");
  ASSERT_EQ(b->SamTransceive(h, 0, challenge.data(), 5, response, &length), status::kOk);
  EXPECT_EQ(Bytes(response, response + length), Hex("01 02 03 04 05 06 07 08 90 00"));
  // 61 xx is the driver's to fetch.
  const Bytes select = Hex("00 A4 00 00 02 3F 00");
  ASSERT_EQ(b->SamTransceive(h, 0, select.data(), 7, response, &length), status::kOk);
  EXPECT_EQ(Bytes(response, response + length), Hex("61 10"));
  // Slot 1 has no reader; slot 4 does not exist.
  EXPECT_EQ(b->SamReset(h, 1, 16, atr, &n), status::kNoDevice);
  EXPECT_EQ(b->SamReset(h, 4, 16, atr, &n), status::kBadArgument);
  EXPECT_EQ(b->SamRelease(h, 0), status::kOk);
  EXPECT_EQ(fake_.CallsStartingWith("Disconnect 2").size(), 1u) << "a released module is powered off";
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

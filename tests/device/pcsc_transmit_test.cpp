// What the pcsc backend's activations and exchanges give, on the card, the
// modules and a memory card, and every fault a real reader shows in them (an
// empty answer, a card or reader gone mid-read, a card reset by another
// program); what a reader cannot do.
#include "pcsc_backend_fixture.h"

#include <vector>

namespace pcsctest {
namespace {

TEST_F(PcscBackendTest, ActivationGivesTheReadersAnswerToResetAndTheUid) {
  auto b = Backend();
  int32_t h = b->DevOpen(100, 115200);
  ASSERT_GT(h, 0);
  Bytes atr, serial;
  ASSERT_EQ(Activate(*b, h, &atr, &serial), status::kOk);
  EXPECT_EQ(atr, kContactlessAtr);
  // The UID has four bytes here; the serial number is always handed over as ten, with the rest
  // filled with zeros.
  EXPECT_EQ(serial, Hex("18 89 9F A2 00 00 00 00 00 00"));
  Bytes answer;
  EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &answer), status::kOk);
  // The fake card answers with the command's second byte and a good status word, so 84 shows that
  // this very command reached it.
  EXPECT_EQ(answer, Hex("84 90 00"));
  EXPECT_EQ(fake_.calls.back(), "Transmit Desk reader PICC 0 0084000008");

  // A reader without GET DATA for the UID: no serial number, still a card.
  fake_.readers[0].card = [](const Bytes&) { return Hex("6A 81"); };
  // The card is still connected from the first activation. Activating again must reset it all the
  // same, which the count of two below confirms.
  ASSERT_EQ(Activate(*b, h, &atr, &serial), status::kOk);
  EXPECT_EQ(serial, Bytes(10, 0));
  EXPECT_EQ(fake_.Count("Reconnect 1"), 2u) << "each activation resets the card";
  EXPECT_EQ(b->DevClose(h), status::kOk);
  EXPECT_EQ(fake_.connected, 0);
}

TEST_F(PcscBackendTest, AnswerWithoutStatusWordIsAnErrorNeverStaleBytes) {
  auto b = Backend();
  int32_t h = b->DevOpen(100, 115200);
  ASSERT_EQ(Activate(*b, h), status::kOk);
  // Both answers are shorter than the two bytes of a status word: one is empty, the other stops
  // after the first byte. Neither may pass as success or leave an earlier answer to be read as
  // this one.
  for (const Bytes& cut : {Bytes{}, Bytes{0x90}}) {
    fake_.nextTransmits.push_back({pc::kSuccess, cut});
    Bytes answer;
    EXPECT_EQ(Card(*b, h, Hex("00 B0 95 00 10"), &answer), status::kNoCard);
    // The session is closed: nothing more reaches the card until it is activated again.
    EXPECT_EQ(Card(*b, h, Hex("00 B0 95 00 10"), &answer), status::kNoCard);
    // Taken before the activation, since the count grows with each round of the loop and only the
    // difference tells whether this activation reset the card.
    size_t resets = fake_.Count("Reconnect 1");
    ASSERT_EQ(Activate(*b, h), status::kOk);
    EXPECT_EQ(fake_.Count("Reconnect 1"), resets + 1) << "the card was let go as it was: reset on connecting";
    EXPECT_EQ(Card(*b, h, Hex("00 B0 95 00 10"), &answer), status::kOk);
  }
  b->DevClose(h);
}

TEST_F(PcscBackendTest, CardOrReaderGoneMidRead) {
  // The first two results concern the card and the last two the reader or the service, and callers
  // are told them apart: kNoCard for the former, kNoDevice for the latter.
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
    // A new backend for each case, so that a session broken by one fault cannot influence the
    // next.
    auto b = Backend();
    int32_t h = b->DevOpen(100, 115200);
    ASSERT_EQ(Activate(*b, h), status::kOk);
    // A queued result replaces the card's own answer for the next exchange. It is queued after the
    // activation so that the activation's own exchange does not use it up.
    fake_.nextTransmits.push_back({c.result, {}});
    Bytes answer;
    EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &answer), c.status);
    EXPECT_EQ(fake_.connected, 0) << "the connection is closed";
    // The failed exchange has already closed the connection, so the halt finds no card to let go,
    // yet the handle itself still closes normally.
    EXPECT_EQ(b->RfHaltCpu(h), status::kNoCard);
    EXPECT_EQ(b->DevClose(h), status::kOk);
  }
  // The card back: the next read works.
  auto b = Backend();
  int32_t h = b->DevOpen(100, 115200);
  EXPECT_EQ(Activate(*b, h), status::kOk);
  // The card disappears while the session is still connected to it; the new activation must report
  // that and not rely on the old connection.
  fake_.readers[0].cardPresent = false;
  EXPECT_EQ(Activate(*b, h), status::kNoCard);
  b->DevClose(h);
}

TEST_F(PcscBackendTest, CardResetByAnotherProgramIsTakenBackOnce) {
  auto b = Backend();
  int32_t h = b->DevOpen(100, 115200);
  ASSERT_EQ(Activate(*b, h), status::kOk);
  fake_.calls.clear();
  // Only one reset is queued, so the first transmit fails and the repeat gets the card's real
  // answer: two transmits and one reconnect for a single exchange.
  fake_.nextTransmits.push_back({pc::kResetCard, {}});
  Bytes answer;
  EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &answer), status::kOk);
  EXPECT_EQ(answer, Hex("84 90 00"));
  EXPECT_EQ(fake_.Count("Reconnect 0"), 1u) << "reconnected, leaving the card as it is";
  EXPECT_EQ(fake_.Count("Transmit"), 2u);

  // Reset again at once: a clean failure, no loop.
  fake_.nextTransmits.push_back({pc::kResetCard, {}});
  // The second reset meets the repeated command. That makes two more transmits, four in total, and
  // then the backend gives up and closes the connection.
  fake_.nextTransmits.push_back({pc::kResetCard, {}});
  EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &answer), status::kNoCard);
  EXPECT_EQ(fake_.Count("Transmit"), 4u);
  EXPECT_EQ(fake_.connected, 0);
  b->DevClose(h);
}

TEST_F(PcscBackendTest, PsamSlotsOnTheirReaders) {
  fake_.readers[1].card = [](const Bytes& c) {
    // A T=0 module that wants Le 08 for its challenge.
    if (c == Hex("00 84 00 00 00")) return Hex("6C 08");
    // Reached only when the command is sent again with the length the module asked for. The
    // caller's 00 84 00 00 00 draws 6C 08, the last byte becomes 08, and the caller sees just the
    // eight bytes and 90 00.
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
  // The card's reader and slot 0 use up the two readers. A valid slot without a reader gives
  // kNoDevice, while a slot number out of range is refused as a bad argument.
  EXPECT_EQ(b->SamReset(h, 1, 16, a, &n), status::kNoDevice);
  EXPECT_EQ(b->SamReset(h, 4, 16, a, &n), status::kBadArgument);
  EXPECT_EQ(b->SamRelease(h, 0), status::kOk);
  EXPECT_EQ(fake_.Count("Disconnect 2"), 1u) << "a released module is powered off";
  b->DevClose(h);
}

// A memory card through the PC/SC storage-card commands.
TEST_F(PcscBackendTest, MemoryCardThroughStorageCommands) {
  // Holds the key last loaded, so the fake can refuse an authentication that was not preceded by
  // loading the right key.
  Bytes loaded;
  fake_.readers[0].card = [&](const Bytes& c) {
    // Loading a key takes 11 bytes: a five-byte header and the six bytes of the key.
    if (c.size() == 11 && c[1] == 0x82) {
      loaded.assign(c.begin() + 5, c.end());
      return Hex("90 00");
    }
    // Byte 8 is the key type, 60 for key A. Both the loaded key and this type must match,
    // otherwise the card answers 63 00.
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
  // Authentication takes two commands in this order: the key is loaded into the reader, then block
  // 4 is authenticated with it.
  EXPECT_EQ(fake_.calls[fake_.calls.size() - 2], "Transmit Desk reader PICC 0 FF82000006A0A1A2A3A4A5");
  EXPECT_EQ(fake_.calls.back(), "Transmit Desk reader PICC 0 FF860000050100046000");
  // The key bytes are the same as before; only the type sent with them differs, and that alone
  // makes the card refuse.
  EXPECT_EQ(b->M1Authenticate(h, 1, 4, keyA.data()), status::kRefused) << "key B is another key";
  uint8_t block[16];
  ASSERT_EQ(b->M1Read(h, 4, block), status::kOk);
  // The card sends 18 bytes; the status word is cut off, so just the 16 bytes of data arrive in
  // the block.
  EXPECT_EQ(Bytes(block, block + 16), Hex("00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F"));
  EXPECT_EQ(b->M1Write(h, 4, block), status::kOk);
  EXPECT_EQ(fake_.calls.back(), "Transmit Desk reader PICC 0 FFD6000410000102030405060708090A0B0C0D0E0F");
  // The fake knows block 4 only and answers 6A 81 for block 5, an error status that comes back as
  // a refusal.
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
  // The first close ended the handle, so using it again is reported as no device.
  EXPECT_EQ(b->DevClose(h), status::kNoDevice);
}

}  // namespace
}  // namespace pcsctest

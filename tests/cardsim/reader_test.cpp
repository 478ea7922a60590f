// The simulated reader around the chips: port and handles, sessions, the
// faults a profile asks for, the memory card, the PIN pad, the
// identity-card module and both QR functions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>

#include "sim_helpers.h"
#include "test_support.h"

namespace {

using cardsim::SimulatedReader;
namespace status = devops::status;
using simtest::Hex;

// The PIN pad gives its block as unbroken hexadecimal digits, so blanks are taken out of the
// expected text before the two are compared.
std::string Compact(const std::string& spaced) {
  std::string s;
  for (char c : spaced)
    if (c != ' ') s += c;
  return s;
}

// Puts the faults object before the last closing brace, which makes it the final member of the top
// level. The leading comma relies on the profile having members already.
std::string WithFaults(const std::string& faults) {
  std::string json = simtest::kTwoApplicationProfile;
  json.insert(json.rfind('}'), ", \"faults\": " + faults);
  return json;
}

TEST(Reader, OpensOnlyItsPort) {
  auto reader = simtest::ReaderFrom(simtest::kTwoApplicationProfile);
  // The cast lets the signed result be compared with the unsigned literal; the value is -1 as a
  // handle.
  EXPECT_EQ(static_cast<uint32_t>(reader->DevOpen(101, 115200)), 0xFFFFFFFFu);
  int32_t handle = reader->DevOpen(100, 9600);
  EXPECT_GT(handle, 0);
  EXPECT_EQ(reader->DevClose(handle), status::kOk);
  // The first close ended the handle, so the same number no longer names a device.
  EXPECT_EQ(reader->DevClose(handle), status::kNoDevice);
}

TEST(Reader, HaltedCardWakesOnlyInMode1) {
  auto reader = simtest::ReaderFrom(simtest::kTwoApplicationProfile);
  simtest::Terminal t(*reader);
  // Shows that the terminal has already activated the card, so the kNoCard below comes from the
  // halt and not from an empty field.
  ASSERT_EQ(t.atr().size(), 16u);
  ASSERT_EQ(reader->RfHaltCpu(t.handle()), status::kOk);
  uint8_t serial[devops::kSerialSize];
  uint8_t atr[255];
  uint8_t length = 0;
  EXPECT_EQ(reader->RfActivate(t.handle(), 0, serial, atr, sizeof atr, &length), status::kNoCard);
  EXPECT_EQ(reader->RfActivate(t.handle(), 1, serial, atr, sizeof atr, &length), status::kOk);
  // The four bytes of the uid come first and zeros fill the serial up to ten.
  EXPECT_EQ(simtest::Bytes(serial, serial + 10), Hex("01 02 03 04 00 00 00 00 00 00"));
}

TEST(Faults, CardTakenAwayAfterNCommandsAndBackInTheNextSession) {
  auto reader = simtest::ReaderFrom(WithFaults(R"({"card_removed_after_commands": 2})"));
  {
    // The inner block ends this terminal before the next one is built on the same reader, which is
    // what starts a new session.
    simtest::Terminal t(*reader);
    uint8_t response[260];
    uint16_t length = 0;
    simtest::Bytes challenge = Hex("00 84 00 00 08");
    // Both permitted commands are spent here; the activation made by the terminal does not count
    // as one.
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(reader->RfTransceive(t.handle(), challenge.data(), 5, response, sizeof response, &length), status::kOk);
    EXPECT_EQ(reader->RfTransceive(t.handle(), challenge.data(), 5, response, sizeof response, &length),
              status::kNoCard);
    uint8_t serial[10], atr[255], atrLength = 0;
    // Mode 1 would wake a halted card, so kNoCard here tells a removed card from a halted one.
    EXPECT_EQ(reader->RfActivate(t.handle(), 1, serial, atr, sizeof atr, &atrLength), status::kNoCard);
  }
  simtest::Terminal again(*reader);
  EXPECT_EQ(again.atr().size(), 16u);
}

// A slow card still answers right, each command after its time.
TEST(Faults, SlowCardAnswersEachCommandAfterItsTime) {
  auto reader = simtest::ReaderFrom(WithFaults(R"({"card_answer_ms": 40})"));
  simtest::Terminal t(*reader);
  uint8_t response[260];
  uint16_t length = 0;
  simtest::Bytes challenge = Hex("00 84 00 00 08");
  // Taken after the terminal is built, so that opening and activating do not add to the measured
  // time.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(reader->RfTransceive(t.handle(), challenge.data(), 5, response, sizeof response, &length), status::kOk);
    // Eight bytes of challenge and two of status word.
    EXPECT_EQ(length, 10u);
  }
  // Two commands of 40 ms each. There is no upper limit, because a busy machine may take longer.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
}

TEST(Faults, FailingOperationFromACallForACount) {
  auto reader = simtest::ReaderFrom(
      WithFaults(R"({"failing_operations": [{"operation": "sam_reset", "from_call": 2, "count": 2}]})"));
  simtest::Terminal t(*reader);
  uint8_t atr[255];
  uint8_t length = 0;
  // With from_call 2 and count 2, call 1 passes, calls 2 and 3 fail and call 4 passes again. The
  // terminal must not reset a PSAM itself, or the sequence would shift.
  int32_t expected[] = {status::kOk, status::kInjectedFault, status::kInjectedFault, status::kOk};
  for (int32_t e : expected) EXPECT_EQ(reader->SamReset(t.handle(), 0, 16, atr, sizeof atr, &length), e);
}

TEST(Faults, FailingOpenCountsFromTheLoad) {
  auto reader = simtest::ReaderFrom(WithFaults(R"({"failing_operations": [{"operation": "dev_open", "count": 1}]})"));
  // The reader is used directly, since a terminal would spend the failing call on its own open.
  // With from_call left out the fault begins at the first call.
  EXPECT_EQ(reader->DevOpen(100, 115200), devops::kOpenRefused);
  int32_t handle = reader->DevOpen(100, 115200);
  EXPECT_GT(handle, 0);
  reader->DevClose(handle);
  // Closing and opening again does not bring the fault back: the count of 1 was used up by the
  // first open.
  EXPECT_GT(reader->DevOpen(100, 115200), 0);
}

TEST(Faults, ShortAndLongAnswersKeepTheStatusWordLast) {
  auto reader = simtest::ReaderFrom(WithFaults(
      R"({"answer_lengths": [{"interface": "card", "ins": "B0", "drop_bytes": 10},
                            {"interface": "card", "ins": "84", "add_bytes": 256}]})"));
  simtest::Terminal t(*reader);
  ASSERT_EQ(t.Card(Hex("00 A4 04 00 09 A0 00 00 00 03 86 98 07 01 00")).sw, 0x9000);
  simtest::Answer shortened = t.Card(Hex("00 B0 95 00 1E"));
  EXPECT_EQ(shortened.sw, 0x9000);
  // The command asks for 1E, which is 30 bytes, and the fault drops 10 of them from the data, not
  // from the status word.
  EXPECT_EQ(shortened.data.size(), 20u);
  simtest::Answer lengthened = t.Card(Hex("00 84 00 00 08"));
  EXPECT_EQ(lengthened.sw, 0x9000);
  EXPECT_EQ(lengthened.data.size(), 256u);  // never past a short answer's 256 data bytes
}

TEST(Faults, AnswerStaysWithinTheCallersArea) {
  auto reader =
      simtest::ReaderFrom(WithFaults(R"({"answer_lengths": [{"interface": "card", "ins": "84", "add_bytes": 100}]})"));
  simtest::Terminal t(*reader);
  uint8_t area[20];
  std::memset(area, 0xEE, sizeof area);
  uint16_t length = 0;
  simtest::Bytes challenge = Hex("00 84 00 00 08");
  // The whole answer would be 8 + 100 + 2 = 110 bytes. The call is told of 16 although the area
  // has 20, so the filler at index 16 shows the first byte written too far.
  ASSERT_EQ(reader->RfTransceive(t.handle(), challenge.data(), 5, area, 16, &length), status::kOk);
  EXPECT_EQ(length, 16);
  EXPECT_EQ(area[16], 0xEE);
}

// Blocks 4 to 7 form one sector here, with plain data in 4 and a value in 5. No reader object is
// given, and the tests still open port 100, so that is the default.
const char kMemoryCardProfile[] = R"({
  "memory_card": {"uid": "A1B2C3D4", "key_a": "A0A1A2A3A4A5", "key_b": "B0B1B2B3B4B5",
                  "blocks": [{"block": 4, "data": "000102030405060708090A0B0C0D0E0F"}],
                  "values": [{"block": 5, "value": 100}]}
})";

// The steps build on each other: a card must be found before a sector is opened, and a sector
// opened before its blocks are read. Moving one changes the status expected of those after it.
TEST(MemoryCard, SectorKeysBlocksAndValues) {
  auto reader = simtest::ReaderFrom(kMemoryCardProfile);
  int32_t h = reader->DevOpen(100, 115200);
  uint8_t serial[10];
  uint8_t block[16];
  int32_t value = 0;
  const uint8_t keyA[6] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
  const uint8_t keyB[6] = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5};
  EXPECT_EQ(reader->M1Read(h, 4, block), status::kCardNotReady) << "not found yet";
  ASSERT_EQ(reader->RfFind(h, 0, serial), status::kOk);
  EXPECT_EQ(serial[0], 0xA1);
  // The second argument chooses the key, 0 for A and 1 for B. The refused attempt leaves the
  // sector closed, as the next read shows.
  EXPECT_EQ(reader->M1Authenticate(h, 0, 4, keyB), status::kRefused) << "key B offered as key A";
  EXPECT_EQ(reader->M1Read(h, 4, block), status::kRefused);
  ASSERT_EQ(reader->M1Authenticate(h, 1, 4, keyB), status::kOk);
  ASSERT_EQ(reader->M1Read(h, 4, block), status::kOk);
  EXPECT_EQ(block[15], 0x0F);
  EXPECT_EQ(reader->M1Read(h, 8, block), status::kRefused) << "another sector";
  // Block 7 is the last of the open sector and holds its keys; the read succeeds but key A is
  // masked.
  ASSERT_EQ(reader->M1Read(h, 7, block), status::kOk);
  EXPECT_EQ(simtest::Bytes(block, block + 6), simtest::Bytes(6, 0)) << "key A reads as zeros";
  ASSERT_EQ(reader->M1ReadValue(h, 5, &value), status::kOk);
  EXPECT_EQ(value, 100);
  // The result, 100 - 30 = 70, waits in a buffer until M1Transfer writes it, here to block 6 and
  // not back to block 5.
  ASSERT_EQ(reader->M1Decrement(h, 5, 30), status::kOk);
  ASSERT_EQ(reader->M1Transfer(h, 6), status::kOk);
  ASSERT_EQ(reader->M1ReadValue(h, 6, &value), status::kOk);
  EXPECT_EQ(value, 70);
  EXPECT_EQ(reader->M1Transfer(h, 6), status::kRefused) << "the buffer was used";
  EXPECT_EQ(reader->M1ReadValue(h, 4, &value), status::kRefused) << "not a value block";
  ASSERT_EQ(reader->RfHalt(h), status::kOk);
  EXPECT_EQ(reader->RfFind(h, 0, serial), status::kNoCard) << "halted cards need mode 1";
  ASSERT_EQ(reader->RfFind(h, 1, serial), status::kOk);
  // Four blocks to a sector put block 64 in sector 16, while the card ends with sector 15. The key
  // offered is the card's own key A, so the position is what gets refused.
  EXPECT_EQ(reader->M1Authenticate(h, 0, 64, keyA), status::kRefused) << "sector 16 is past the card";
  reader->DevClose(h);
}

TEST(PinPad, TypedPinAndItsBlock) {
  auto reader = simtest::ReaderFrom(R"({"pin_pad": {"pin": "12345678"}})");
  int32_t h = reader->DevOpen(100, 115200);
  char pin[16];
  // Filled with a visible character, so that the string comparison succeeds only if the call
  // writes the closing zero itself.
  std::memset(pin, 'x', sizeof pin);
  reader->PadSetMode(1);
  // The profile's PIN has eight digits; this limit makes the pad deliver the first six.
  ASSERT_EQ(reader->PadSetPinLength(h, 6), status::kOk);
  // The size includes the closing zero: 7 holds all six digits, and 4 in the next read leaves room
  // for three.
  ASSERT_EQ(reader->PadReadPlainPin(h, 7, pin), status::kOk);
  EXPECT_STREQ(pin, "123456");
  ASSERT_EQ(reader->PadReadPlainPin(h, 4, pin), status::kOk);
  EXPECT_STREQ(pin, "123") << "cut to the caller's area";
  char block[100];
  EXPECT_EQ(reader->PadReadPinBlock(h, 0, 0, block), status::kRefused) << "no work key";
  // The pad goes to mode 0 for loading the key and back to mode 1 before the PIN is read.
  reader->PadSetMode(0);
  EXPECT_EQ(reader->PadLoadWorkKey(h, 2, 0, 0, "0123456789ABCDEF"), status::kRefused);
  EXPECT_EQ(reader->PadLoadWorkKey(h, 1, 0, 0, "0123456789ABCDEF"), status::kRefused) << "type 1 needs 32 digits";
  // Type 0 takes a single-length key of 16 digits, the same text that type 1 has just refused.
  ASSERT_EQ(reader->PadLoadWorkKey(h, 0, 0, 0, "0123456789ABCDEF"), status::kOk);
  reader->PadSetMode(1);
  ASSERT_EQ(reader->PadReadPinBlock(h, 0, 0, block), status::kOk);
  // 06 12 34 56 FF FF FF FF under single DES 0123456789ABCDEF.
  EXPECT_EQ(std::strlen(block), 16u);
  simtest::Bytes expected(8);
  cardsim::Key128 key{};
  // The 16-digit key is written twice. With equal halves the first two steps of triple DES cancel
  // out, which leaves single DES, so Encipher can compute the expected block.
  simtest::Bytes k = Hex("0123456789ABCDEF0123456789ABCDEF");
  std::copy(k.begin(), k.end(), key.begin());
  // 06 is the number of digits, the six digits follow packed two to a byte, and FF fills up the
  // eight bytes.
  simtest::Bytes plain = Hex("06 12 34 56 FF FF FF FF");
  cardsim::Encipher(cardsim::Algorithm::TripleDes, key, plain.data(), expected.data(), 8);
  EXPECT_EQ(Compact(simtest::ToHex(expected)), block);
  reader->DevClose(h);
}

TEST(PinPad, CancelledEntry) {
  auto reader = simtest::ReaderFrom(R"({"pin_pad": {"entry": "cancelled"}})");
  int32_t h = reader->DevOpen(100, 115200);
  char pin[16];
  reader->PadSetMode(1);
  EXPECT_EQ(reader->PadReadPlainPin(h, 7, pin), status::kCancelled);
  reader->DevClose(h);
}

TEST(IdCardModule, ItemsPhotoAndItsBase64) {
  testsupport::ScratchDirectory scratch;
  auto reader = simtest::ReaderFrom(R"({"id_card": {"name": "李明", "sex": "男", "id_number": "310104197603150037"}})");
  int32_t h = reader->DevOpen(100, 115200);
  uint8_t work[4000];
  char item[100];
  // The photo folder has to be set before the card is read.
  EXPECT_EQ(reader->IdReadCard(h, work), status::kRefused) << "no photo folder yet";
  ASSERT_EQ(reader->IdSetPhotoPath(scratch.path().string().c_str()), status::kOk);
  ASSERT_EQ(reader->IdReadCard(h, work), status::kOk);
  ASSERT_EQ(reader->IdGetCardInfo(h, 0, item), status::kOk);
  // The items come as GBK. Writing the bytes out keeps the comparison independent of the encoding
  // of the source.
  EXPECT_STREQ(item, "\xC0\xEE\xC3\xF7");
  ASSERT_EQ(reader->IdGetCardInfo(h, 1, item), status::kOk);
  EXPECT_STREQ(item, "\xC4\xD0");
  ASSERT_EQ(reader->IdGetCardInfo(h, 10, item), status::kOk);
  EXPECT_STREQ(item, "zp.bmp");
  EXPECT_EQ(reader->IdGetCardInfo(h, 11, item), status::kRefused);
  // Static, to keep 60000 bytes off the stack.
  static char base64[60000];
  std::string path = scratch.path().string() + "\\zp.bmp";  // as the driver joins it
  int32_t n = reader->IdFileToBase64(path.c_str(), base64);
  ASSERT_GT(n, 0);
  EXPECT_EQ(std::strlen(base64), static_cast<size_t>(n));
  // 42 4D begins with the six-bit groups 16 and 36, which Base64 writes as Q and k.
  EXPECT_EQ(std::string(base64, 2), "Qk") << "a bitmap begins BM";
  reader->IdDeleteAllPicture();
  EXPECT_FALSE(std::filesystem::exists(scratch.path() / "zp.bmp"));
  EXPECT_LT(reader->IdFileToBase64(path.c_str(), base64), 0);
  reader->DevClose(h);

  auto without = simtest::ReaderFrom("{}");
  h = without->DevOpen(100, 115200);
  // The folder is set here too, so that the failure is the absent card, kNoCard, and not the
  // kRefused of a missing folder.
  without->IdSetPhotoPath(scratch.path().string().c_str());
  EXPECT_EQ(without->IdReadCard(h, work), status::kNoCard);
  without->DevClose(h);
}

TEST(Qr, ReaderFunctionAndScanner) {
  auto reader = simtest::ReaderFrom(
      R"({"reader": {"qr_code": "扫码", "scanner": {"port": 7, "qr_code": "https://example.cn/q?x=1"}}})");
  char text[devops::kQrTextSize];
  int32_t h = reader->DevOpen(100, 115200);
  ASSERT_EQ(reader->ReaderQrCode(h, 20, text), 0);
  EXPECT_STREQ(text, "\xC9\xA8\xC2\xEB");
  // ScannerOpen reports failure as 0, unlike the QR reads, which return a negative number; a
  // caller must test the two differently.
  EXPECT_EQ(reader->ScannerOpen(100, 115200), 0) << "the scanner is on port 7";
  int32_t scanner = reader->ScannerOpen(7, 115200);
  ASSERT_GT(scanner, 0);
  EXPECT_EQ(reader->ScannerBacklight(scanner, 1), 0);
  ASSERT_EQ(reader->ScannerQrCode(scanner, 20, text), 0);
  EXPECT_STREQ(text, "https://example.cn/q?x=1");
  EXPECT_EQ(reader->ScannerClose(scanner), 0);
  // The handle was closed just above, so the read fails although the scanner still has its text.
  EXPECT_LT(reader->ScannerQrCode(scanner, 20, text), 0);
  reader->DevClose(h);
  auto plain = simtest::ReaderFrom("{}");
  h = plain->DevOpen(100, 115200);
  EXPECT_LT(plain->ReaderQrCode(h, 20, text), 0) << "nothing shown";
  EXPECT_EQ(plain->ScannerOpen(100, 115200), 0) << "no scanner";
  plain->DevClose(h);
}

}  // namespace

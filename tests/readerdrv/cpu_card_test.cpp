// CPU cards on both paths: exchanges with their status words and GET RESPONSE,
// the card search with its serial number and kept answer to reset, and the
// contact slots with their reset parameter.
#include <array>
#include <functional>

#include "driver_fixture.h"

namespace drvtest {
namespace {

// ---- Exchanges, the same table on both paths ---------------------------------------

struct ExchangePath {
  const char* name;
  FakeOp op;
  // Hides the different argument orders: the contactless call takes the command before its length,
  // the contact call takes a slot type, then the length, then the command.
  std::function<int32_t(const DriverApi&, uint8_t* command, int32_t length, uint8_t* response)> exchange;
  // Expected when the device reports a failure, and also when its answer is shorter than a status
  // word or longer than 258 bytes.
  int32_t exchangeFailed;
  // Added to the status word before negation: 6A 82 is 27266, so the result is -227266 contactless
  // and -327266 contact.
  int32_t statusBase;
};

const ExchangePath kPaths[] = {
    {"contactless", FakeOp::RfTransceive,
     [](const DriverApi& d, uint8_t* c, int32_t n, uint8_t* r) { return d.proCpuCommand(0x21, c, n, r); }, -200014,
     200000},
    {"contact", FakeOp::SamTransceive,
     [](const DriverApi& d, uint8_t* c, int32_t n, uint8_t* r) { return d.cpuApdu(0x21, 3, n, c, r); }, -200026,
     300000},
};

// Selects how a row's value is read: as the result itself, as a status word still to be converted,
// or not at all for a failed exchange.
enum class Expect { Length, StatusWord, ExchangeFailed };

struct ExchangeCase {
  const char* name;
  // Scripted in order, one for each exchange the driver is expected to make.
  std::vector<FakeAnswer> answers;
  Expect expect;
  int32_t value;  // the length, or the status word
  size_t exchanges;
  // 0x00 is a valid Le, so "none" needs a value outside the byte range. It also keeps the test
  // from looking at a second exchange that never took place.
  int getResponseLe;  // Le of the GET RESPONSE sent, -1 for none
};

// A device that reports more bytes than it wrote.
FakeAnswer Reporting(FakeAnswer answer, int32_t length) {
  // The data stays as it is, so two real bytes can be reported as 259 and the driver has to judge
  // the reported count.
  answer.reportedLength = length;
  return answer;
}

// 256 data bytes and 90 00, the longest response to a short command.
FakeAnswer LongestResponse() {
  std::vector<uint8_t> bytes(256, 0x55);
  bytes.push_back(0x90);
  bytes.push_back(0x00);
  return Bytes(bytes);
}

// Lengths include the two status bytes: 01 02 90 00 counts as 4. The device's own status is a
// separate matter: 1 and 0x0100 fail the exchange, while 0x00010000 does not. After a 61 xx one
// GET RESPONSE follows, and whatever status word comes back then is final, even another 61 10.
const std::vector<ExchangeCase>& ExchangeCases() {
  static const std::vector<ExchangeCase> kCases = {
      {"90 00 with data", {Bytes({0x01, 0x02, 0x90, 0x00})}, Expect::Length, 4, 1, -1},
      {"90 00 alone", {Bytes({0x90, 0x00})}, Expect::Length, 2, 1, -1},
      {"6A 82", {Bytes({0x6A, 0x82})}, Expect::StatusWord, 0x6A82, 1, -1},
      {"90 01 is a failure", {Bytes({0x90, 0x01})}, Expect::StatusWord, 0x9001, 1, -1},
      {"data then 63 C2", {Bytes({0x11, 0x63, 0xC2})}, Expect::StatusWord, 0x63C2, 1, -1},
      {"61 10 then 90 00", {Bytes({0x61, 0x10}), Bytes({0xAA, 0xBB, 0xCC, 0x90, 0x00})}, Expect::Length, 5, 2, 0x10},
      {"61 10 twice: no third exchange", {Bytes({0x61, 0x10}), Bytes({0x61, 0x10})}, Expect::StatusWord, 0x6110, 2,
       0x10},
      {"61 00 asks for Le 00", {Bytes({0x61, 0x00}), Bytes({0x90, 0x00})}, Expect::Length, 2, 2, 0x00},
      {"61 xx then 6A 83", {Bytes({0x61, 0x08}), Bytes({0x6A, 0x83})}, Expect::StatusWord, 0x6A83, 2, 0x08},
      {"status 0x00010000 is success", {Bytes({0x90, 0x00}, 0x00010000)}, Expect::Length, 2, 1, -1},
      {"exchange fails", {Bytes({0x90, 0x00}, 1)}, Expect::ExchangeFailed, 0, 1, -1},
      {"GET RESPONSE fails", {Bytes({0x61, 0x10}), Bytes({0x90, 0x00}, 0x0100)}, Expect::ExchangeFailed, 0, 2, 0x10},
      {"one-byte answer has no status word", {Bytes({0x90})}, Expect::ExchangeFailed, 0, 1, -1},
      {"empty answer", {Bytes({})}, Expect::ExchangeFailed, 0, 1, -1},
      {"one byte after GET RESPONSE", {Bytes({0x61, 0x04}), Bytes({0x90})}, Expect::ExchangeFailed, 0, 2, 0x04},
      {"258 bytes is the longest response", {LongestResponse()}, Expect::Length, 258, 1, -1},
      {"a length past 258 bytes", {Reporting(Bytes({0x90, 0x00}), 259)}, Expect::ExchangeFailed, 0, 1, -1},
      {"a length past 258 bytes after GET RESPONSE", {Bytes({0x61, 0x00}), Reporting(Bytes({0x90, 0x00}), 0xFFFF)},
       Expect::ExchangeFailed, 0, 2, 0x00},
  };
  return kCases;
}

TEST_F(DriverTest, ExchangeStatusWordsAndGetResponseOnBothPaths) {
  for (const ExchangePath& path : kPaths) {
    for (const ExchangeCase& c : ExchangeCases()) {
      SCOPED_TRACE(std::string(path.name) + ": " + c.name);
      // Drops the calls recorded for the row before, so that index 0 below is this row's first
      // exchange.
      FakeDevice_Reset();
      for (const FakeAnswer& answer : c.answers) Script(path.op, answer);
      // Five header bytes and two data bytes: a GET RESPONSE written over the first five leaves
      // 0x12 at index 5 to show that the overwriting stopped there.
      std::array<uint8_t, 7> command = {0x00, 0xB0, 0x81, 0x00, 0x02, 0x12, 0x34};
      std::array<uint8_t, 300> response = {};
      const int32_t result = path.exchange(drv(), command.data(), 7, response.data());

      switch (c.expect) {
        case Expect::Length: EXPECT_EQ(result, c.value); break;
        // For 61 10, which is 24848, this is -224848 on the contactless path and -324848 on the
        // contact path.
        case Expect::StatusWord: EXPECT_EQ(result, -c.value - path.statusBase); break;
        case Expect::ExchangeFailed: EXPECT_EQ(result, path.exchangeFailed); break;
      }
      const auto exchanges = CallsOf(path.op);
      // Has to stop the test on a mismatch, since the lines below index into the list.
      ASSERT_EQ(exchanges.size(), c.exchanges);
      // The recorded call keeps the bytes as they were sent, although the caller's buffer may hold
      // the GET RESPONSE by now.
      EXPECT_EQ(BytesOf(exchanges[0]), (std::vector<uint8_t>{0x00, 0xB0, 0x81, 0x00, 0x02, 0x12, 0x34}));
      EXPECT_EQ(ArgsOf(exchanges[0])[0], 0x21);
      if (c.getResponseLe >= 0) {
        // Le is the second byte of the 61 xx answer: 61 10 leads to 00 C0 00 00 10.
        const std::vector<uint8_t> getResponse = {0x00, 0xC0, 0x00, 0x00, static_cast<uint8_t>(c.getResponseLe)};
        EXPECT_EQ(BytesOf(exchanges[1]), getResponse);
        // The caller's command buffer carries the GET RESPONSE afterwards.
        EXPECT_EQ(std::vector<uint8_t>(command.begin(), command.begin() + 5), getResponse);
        EXPECT_EQ(command[5], 0x12);
      }
    }
  }
}

TEST_F(DriverTest, ExchangeReturnsTheResponseBytes) {
  for (const ExchangePath& path : kPaths) {
    SCOPED_TRACE(path.name);
    FakeDevice_Reset();
    Script(path.op, Bytes({0x61, 0x03}));
    Script(path.op, Bytes({0x01, 0x02, 0x03, 0x90, 0x00}));
    // Exactly five bytes, the shortest command whose buffer can take the GET RESPONSE.
    std::array<uint8_t, 5> command = {0x00, 0x84, 0x00, 0x00, 0x08};
    std::array<uint8_t, 16> response = {};
    // Three data bytes and 90 00. The 61 03 of the first exchange is neither counted nor left in
    // front of the response.
    ASSERT_EQ(path.exchange(drv(), command.data(), 5, response.data()), 5);
    EXPECT_EQ(std::vector<uint8_t>(response.begin(), response.begin() + 5),
              (std::vector<uint8_t>{0x01, 0x02, 0x03, 0x90, 0x00}));
  }
}

// A command shorter than five bytes has no room for the GET RESPONSE: it is
// sent from the driver's own buffer and the caller's bytes stay as they were.
TEST_F(DriverTest, ShortCommandIsNotOverwrittenByGetResponse) {
  for (const ExchangePath& path : kPaths) {
    SCOPED_TRACE(path.name);
    FakeDevice_Reset();
    Script(path.op, Bytes({0x61, 0x02}));
    Script(path.op, Bytes({0x55, 0x66, 0x90, 0x00}));
    std::array<uint8_t, 4> command = {0x80, 0xCA, 0x9F, 0x7F};
    std::array<uint8_t, 16> response = {};
    EXPECT_EQ(path.exchange(drv(), command.data(), 4, response.data()), 4);
    EXPECT_EQ(command, (std::array<uint8_t, 4>{0x80, 0xCA, 0x9F, 0x7F}));
    // The second exchange carries five bytes although the command had four, so they cannot have
    // come from the caller's buffer. With at(), a missing exchange throws instead of reading past
    // the list.
    EXPECT_EQ(BytesOf(CallsOf(path.op).at(1)), (std::vector<uint8_t>{0x00, 0xC0, 0x00, 0x00, 0x02}));
  }
}

// ---- Contact slots ---------------------------------------------------------------------

TEST_F(DriverTest, SlotTypesMapToReaderSlots) {
  // Types 2, 3 and 4 go to slots 1, 2 and 3; the others tried, among them the neighbours 1 and 5,
  // go to slot 0. The lowest int32_t is written as a subtraction because 2147483648 does not fit
  // an int before the minus is applied.
  const std::pair<int32_t, int32_t> kSlots[] = {{2, 1}, {3, 2}, {4, 3}, {1, 0}, {0, 0}, {-1, 0}, {5, 0}, {-2147483647 - 1, 0}};
  for (const auto& [slotType, vendorSlot] : kSlots) {
    SCOPED_TRACE(slotType);
    FakeDevice_Reset();
    std::array<uint8_t, 256> buffer = {};
    std::array<uint8_t, 5> command = {0x00, 0xA4, 0x00, 0x00, 0x00};
    // Gives the exchange a complete answer. The results of the three driver calls are ignored;
    // only the arguments that reach the device count here.
    Script(FakeOp::SamTransceive, Bytes({0x90, 0x00}));
    drv().cpuReset(7, slotType, buffer.data());
    drv().cpuApdu(7, slotType, 5, command.data(), buffer.data());
    drv().removeCard(7, slotType);
    EXPECT_EQ(ArgsOf(CallsOf(FakeOp::SamReset).at(0))[1], vendorSlot);
    EXPECT_EQ(ArgsOf(CallsOf(FakeOp::SamTransceive).at(0))[1], vendorSlot);
    EXPECT_EQ(ArgsOf(CallsOf(FakeOp::SamRelease).at(0)), (std::vector<int32_t>{7, vendorSlot}));
  }
}

TEST_F(DriverTest, ResetParameterFollowsTheLastCpuParameter) {
  std::array<uint8_t, 256> answer = {};
  // Clears the recorded calls first, so at(0) is the reset just made. The parameter lives in the
  // driver and outlasts this clearing, which the checks below depend on.
  auto resetParameter = [&](int32_t slot) {
    FakeDevice_Reset();
    drv().cpuReset(1, slot, answer.data());
    return ArgsOf(CallsOf(FakeOp::SamReset).at(0))[2];
  };
  // Must come before the first setCpuPara call, because it checks the state a newly loaded driver
  // starts with.
  EXPECT_EQ(resetParameter(2), 16) << "0 after loading";
  FakeDevice_Reset();
  EXPECT_EQ(drv().setCpuPara(1, 2, 0, 20), 0);
  EXPECT_TRUE(Calls().empty()) << "setting the parameter touches no device";
  EXPECT_EQ(resetParameter(2), 48);
  // The parameter was set with slot type 2, yet resets of types 4 and 1 use it too: the driver
  // keeps one value, not one per slot.
  EXPECT_EQ(resetParameter(4), 48) << "whatever slot the reset names";
  EXPECT_EQ(resetParameter(1), 48);
  drv().setCpuPara(0, 0, 0, 92);
  EXPECT_EQ(resetParameter(2), 16);
  // 21 lies right beside the 20 that gave 48, and still the reset goes out with 16.
  drv().setCpuPara(0, 0, 0, 21);
  EXPECT_EQ(resetParameter(2), 16);
}

struct AnswerToResetCase {
  const char* name;
  FakeAnswer answer;
  // Either the number of bytes handed out or a negative code. A positive value also tells the
  // guard check how many bytes may have changed.
  int32_t expected;
};

// Counts up from 1, so a shifted or shortened copy shows. The 100 bytes a caller can receive end
// at 0x64 and so never contain the 0xEE of the guarded buffer.
std::vector<uint8_t> Sequence(size_t length) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i + 1);
  return bytes;
}

// A caller's 100-byte answer buffer with guard bytes on both sides: the
// answer-to-reset entry points promise never to write outside it.
class GuardedAnswer {
 public:
  static constexpr size_t kSize = 100;
  static constexpr size_t kGuard = 16;
  GuardedAnswer() { bytes_.fill(0xEE); }
  // Points behind the front guard, so a write before the buffer lands in bytes that are checked as
  // well.
  uint8_t* data() { return bytes_.data() + kGuard; }
  // The first `copied` bytes of the buffer are the answer; every other byte,
  // guards included, is as it was.
  void ExpectHolds(size_t copied) const {
    EXPECT_EQ(std::vector<uint8_t>(bytes_.begin() + kGuard, bytes_.begin() + kGuard + copied), Sequence(copied));
    for (size_t i = 0; i < bytes_.size(); ++i) {
      if (i >= kGuard && i < kGuard + copied) continue;
      // ASSERT leaves this function at the first changed byte but lets the calling test go on. The
      // offset counts from the caller's buffer: -1 is the last byte of the front guard, 100 the
      // first behind the buffer.
      ASSERT_EQ(bytes_[i], 0xEE) << "byte " << static_cast<long>(i) - static_cast<long>(kGuard) << " written";
    }
  }

 private:
  std::array<uint8_t, kGuard + kSize + kGuard> bytes_;
};

TEST_F(DriverTest, ContactResetCopiesAnAnswerThatFitsTheCallersHundredBytes) {
  FakeAnswer overlong = Bytes(Sequence(250));
  // Ten bytes would fit, but 255 are reported: the refusal has to follow the reported count, not
  // the data.
  FakeAnswer lengthOnly = Bytes(Sequence(10));
  lengthOnly.reportedLength = 255;
  const AnswerToResetCase kCases[] = {
      {"13 bytes", Bytes(Sequence(13)), 13},
      {"no bytes", Bytes({}), 0},
      {"100 bytes, the most a caller takes", Bytes(Sequence(100)), 100},
      {"status 0x00010000 is success", Bytes(Sequence(4), 0x00010000), 4},
      {"101 bytes refused", Bytes(Sequence(101)), -200025},
      {"200 bytes refused", Bytes(Sequence(200)), -200025},
      {"250 bytes refused", overlong, -200025},
      {"255 reported refused", lengthOnly, -200025},
      {"reset fails", Bytes(Sequence(13), 2), -200025},
  };
  for (const AnswerToResetCase& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeDevice_Reset();
    Script(FakeOp::SamReset, c.answer);
    GuardedAnswer answer;
    EXPECT_EQ(drv().cpuReset(1, 2, answer.data()), c.expected);
    // After a refusal or an empty answer the count is 0, so the whole buffer must be as it was,
    // with no part of the answer copied.
    answer.ExpectHolds(c.expected > 0 ? static_cast<size_t>(c.expected) : 0);
  }
}

// ---- Contactless search, answer to reset, halt ---------------------------------------------

TEST_F(DriverTest, SearchesReadTheSerialInOppositeByteOrders) {
  // Only the first four bytes count, so the 9A in the first row appears in neither number.
  // searchCard puts the first byte highest, searchCard1 lowest. The second row sets the top bit,
  // so its serials are negative as int32_t.
  const struct {
    std::vector<uint8_t> serial;
    int32_t searchCard;
    int32_t searchCard1;
  } kCases[] = {
      {{0x12, 0x34, 0x56, 0x78, 0x9A}, 0x12345678, 0x78563412},
      {{0x9A, 0xBC, 0xDE, 0xF0}, static_cast<int32_t>(0x9ABCDEF0u), static_cast<int32_t>(0xF0DEBC9Au)},
      {{0x00, 0x00, 0x00, 0x01}, 1, 0x01000000},
  };
  for (const auto& c : kCases) {
    // Resetting at the start of a row, not at its end, leaves the last row's calls in place for
    // the checks after the loop.
    FakeDevice_Reset();
    Script(FakeOp::RfActivate, Serial(c.serial));
    Script(FakeOp::RfFind, Serial(c.serial));
    int32_t serial = 0;
    EXPECT_EQ(drv().searchCard(4, 1, &serial), 0);
    EXPECT_EQ(serial, c.searchCard);
    EXPECT_EQ(drv().searchCard1(4, 0x26, &serial), 0);
    EXPECT_EQ(serial, c.searchCard1);
  }
  EXPECT_EQ(ArgsOf(CallsOf(FakeOp::RfActivate).at(0)), (std::vector<int32_t>{4, 1}));
  EXPECT_EQ(Ops(), (std::vector<FakeOp>{FakeOp::RfActivate, FakeOp::RfHalt, FakeOp::RfFind}))
      << "the second search halts the card before it searches";
  EXPECT_EQ(ArgsOf(CallsOf(FakeOp::RfFind).at(0)), (std::vector<int32_t>{4, 0x26}));
}

TEST_F(DriverTest, FailedSearchLeavesTheSerialAlone) {
  Script(FakeOp::RfActivate, Serial({1, 2, 3, 4}, 0x0001));
  Script(FakeOp::RfHalt, Status(1));  // the halt's status is not looked at
  Script(FakeOp::RfFind, Serial({1, 2, 3, 4}, 0x0300));
  // A value that the scripted serial 1, 2, 3, 4 cannot give in either byte order.
  int32_t serial = -7;
  EXPECT_EQ(drv().searchCard(1, 1, &serial), -200006);
  EXPECT_EQ(drv().searchCard1(1, 1, &serial), -200006);
  EXPECT_EQ(serial, -7);
  // A status with nothing in its low sixteen bits counts as success here too, unlike the 0x0300
  // above.
  Script(FakeOp::RfFind, Serial({1, 2, 3, 4}, 0x00020000));
  EXPECT_EQ(drv().searchCard1(1, 1, &serial), 0);
}

TEST_F(DriverTest, ProResetHandsOutTheAnswerOfTheLastSuccessfulSearch) {
  std::array<uint8_t, 256> answer;
  answer.fill(0xEE);
  // Has to run before the first search: with no stored answer the length is 0 and the buffer is
  // left alone.
  EXPECT_EQ(drv().proReset(1, answer.data()), 0) << "no search since loading";
  EXPECT_EQ(answer[0], 0xEE);

  FakeAnswer found = Serial({1, 2, 3, 4});
  const std::vector<uint8_t> atr = {0x3B, 0x8A, 0x80, 0x01, 0x00, 0x31, 0xC1, 0x73};
  std::copy(atr.begin(), atr.end(), found.data);
  // Both lengths are replaced, so that the eight bytes just copied count as the whole answer.
  found.dataLength = found.reportedLength = 8;
  Script(FakeOp::RfActivate, found);
  int32_t serial = 0;
  ASSERT_EQ(drv().searchCard(1, 1, &serial), 0);
  EXPECT_EQ(drv().proReset(1, answer.data()), 8);
  EXPECT_EQ(std::vector<uint8_t>(answer.begin(), answer.begin() + 8), atr);
  EXPECT_EQ(answer[8], 0xEE);

  // A failed search may leave bytes behind but keeps the stored length; the
  // search without activation does not touch the answer at all.
  FakeAnswer failed = Bytes({9, 9, 9}, 0x0004);
  Script(FakeOp::RfActivate, failed);
  EXPECT_EQ(drv().searchCard(1, 1, &serial), -200006);
  Script(FakeOp::RfFind, Serial({5, 6, 7, 8}));
  EXPECT_EQ(drv().searchCard1(1, 1, &serial), 0);
  // The searches above have made device calls of their own, so the count is taken here and only
  // proReset can change it.
  const size_t before = Calls().size();
  // Only the length is compared, since the failed search may have changed the stored bytes.
  EXPECT_EQ(drv().proReset(1, answer.data()), 8);
  EXPECT_EQ(Calls().size(), before) << "no device operation";
}

// The search keeps any answer its one-byte count reports; handing it out is
// held to the 100 bytes that callers provide.
TEST_F(DriverTest, ProResetHandsOutAnAnswerThatFitsTheCallersHundredBytes) {
  FakeAnswer lengthOnly = Bytes(Sequence(10));
  lengthOnly.reportedLength = 255;
  const AnswerToResetCase kCases[] = {
      {"100 bytes, the most a caller takes", Bytes(Sequence(100)), 100},
      {"101 bytes refused", Bytes(Sequence(101)), -200013},
      {"255 bytes refused", Bytes(Sequence(255)), -200013},
      {"255 reported refused", lengthOnly, -200013},
      {"1 byte", Bytes(Sequence(1)), 1},
  };
  for (const AnswerToResetCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Script(FakeOp::RfActivate, c.answer);
    int32_t serial = 0;
    // The search succeeds even for the answers that are too long; the refusal comes only when
    // proReset is asked to hand them out.
    ASSERT_EQ(drv().searchCard(1, 1, &serial), 0);
    GuardedAnswer answer;
    EXPECT_EQ(drv().proReset(1, answer.data()), c.expected);
    answer.ExpectHolds(c.expected > 0 ? static_cast<size_t>(c.expected) : 0);
  }
}

// Each call passes one null pointer and otherwise usable arguments, so every pointer is tested by
// itself. The empty call list at the end also rules out the halt with which searchCard1 otherwise
// begins.
TEST_F(DriverTest, NullCallerBuffersAreRefusedBeforeTheDevice) {
  std::array<uint8_t, 16> buffer = {};
  EXPECT_EQ(drv().searchCard(1, 1, nullptr), -200099);
  EXPECT_EQ(drv().searchCard1(1, 1, nullptr), -200099);
  EXPECT_EQ(drv().proReset(1, nullptr), -200099);
  EXPECT_EQ(drv().proCpuCommand(1, nullptr, 5, buffer.data()), -200099);
  EXPECT_EQ(drv().proCpuCommand(1, buffer.data(), 5, nullptr), -200099);
  EXPECT_EQ(drv().cpuReset(1, 2, nullptr), -200099);
  EXPECT_EQ(drv().cpuApdu(1, 2, 5, nullptr, buffer.data()), -200099);
  EXPECT_EQ(drv().cpuApdu(1, 2, 5, buffer.data(), nullptr), -200099);
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace drvtest

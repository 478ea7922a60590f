// The PIN pad: the operation sequences of the four entry points, their
// failures, and the PIN block's conversion from the pad's hexadecimal text.
#include <array>
#include <cstring>

#include "driver_fixture.h"

namespace drvtest {
namespace {

using Seq = std::vector<FakeOp>;

TEST_F(DriverTest, DownloadMainKeySequence) {
  // Handle 0 makes the call open the reader and close it again, hence DevOpen and DevClose around
  // the pad's work. The other three numbers differ, so swapped arguments would show.
  EXPECT_EQ(drv().downloadMainKey(0, 11, 22, 33), 0);
  EXPECT_EQ(Ops(), (Seq{FakeOp::DevOpen, FakeOp::PadSetMode, FakeOp::PadLoadMainKey, FakeOp::DevClose}));
  // The mode is the only argument, with no handle in front. Loading keys uses 0, the two PIN
  // entries further down use 1.
  EXPECT_EQ(ArgsOf(CallsOf(FakeOp::PadSetMode).at(0)), std::vector<int32_t>{0});
  EXPECT_EQ(ArgsOf(CallsOf(FakeOp::PadLoadMainKey).at(0)), (std::vector<int32_t>{kFakeHandle, 11, 22, 33}));

  FakeDevice_Reset();
  Script(FakeOp::PadSetMode, Status(1));  // its status is not looked at
  // A status whose low 16 bits are zero counts as success.
  Script(FakeOp::PadLoadMainKey, Status(0x00010000));
  EXPECT_EQ(drv().downloadMainKey(0, 11, 22, 33), 0);
}

// Key type 0 sends the first 8 bytes as 16 digits, key type 1 all 16 bytes as 32 digits.
TEST_F(DriverTest, DownloadUserKeyPassesTheKeyAsHexText) {
  // The second half mirrors the first, so the two halves cannot be mistaken for each other in the
  // text.
  const std::array<uint8_t, 16> key = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                       0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
  const struct {
    int32_t keyType;
    const char* text;
  } kCases[] = {
      {0, "0123456789ABCDEF"},
      {1, "0123456789ABCDEFFEDCBA9876543210"},
      {2, ""},  // no key text for other key types: an empty one
      {-1, ""},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.keyType);
    FakeDevice_Reset();
    EXPECT_EQ(drv().downloadUserKey(0, c.keyType, 5, 6, key.data()), 0);
    EXPECT_EQ(Ops(), (Seq{FakeOp::DevOpen, FakeOp::PadSetMode, FakeOp::PadLoadWorkKey, FakeOp::DevClose}));
    EXPECT_EQ(ArgsOf(CallsOf(FakeOp::PadSetMode).at(0)), std::vector<int32_t>{0});
    const FakeCall load = CallsOf(FakeOp::PadLoadWorkKey).at(0);
    // The key type is handed to the pad as given, even for 2 and -1, where the key text is empty.
    EXPECT_EQ(ArgsOf(load), (std::vector<int32_t>{kFakeHandle, c.keyType, 5, 6}));
    EXPECT_EQ(TextOf(load), c.text);
  }
  FakeDevice_Reset();
  EXPECT_EQ(drv().downloadUserKey(0, 2, 5, 6, nullptr), 0) << "no key bytes are read for other types";
  // Type 1 does need the bytes, so a null key is refused with a code of its own.
  EXPECT_EQ(drv().downloadUserKey(0, 1, 5, 6, nullptr), -200099);
}

// Each failing step ends the call with its code; later steps are not run and
// the session's handle is closed.
struct PinFailure {
  const char* name;
  // The operation scripted to fail; those before it succeed.
  FakeOp failing;
  int32_t expected;
  // The expected operations: the whole sequence in the first test below, only the part after the
  // shared head in the second.
  Seq ops;
};

TEST_F(DriverTest, GetPlanPinSequenceAndFailures) {
  // Seven bytes hold six characters and the closing NUL.
  std::array<char, 7 + 8> pin;  // the caller's 7 bytes, then guard bytes
  pin.fill('x');
  Script(FakeOp::PadReadPlainPin, Text("123456789012"));
  EXPECT_EQ(drv().getPlanPin(0, 5, pin.data()), 0);
  EXPECT_EQ(std::string(pin.data()), "123456") << "cut after the sixth character";
  EXPECT_EQ(std::string(pin.data() + 7, 8), std::string(8, 'x')) << "a longer entry stays within 7 bytes";
  EXPECT_EQ(Ops(), (Seq{FakeOp::DevOpen, FakeOp::PadSetMode, FakeOp::PadSetPinLength, FakeOp::PadSetTimeout,
                        FakeOp::PadReadPlainPin, FakeOp::DevClose}));
  EXPECT_EQ(ArgsOf(CallsOf(FakeOp::PadSetMode).at(0)), std::vector<int32_t>{1});
  // The length 6 and the time-out 30 come from the driver: the caller passes only 5, which appears
  // in none of these argument lists.
  EXPECT_EQ(ArgsOf(CallsOf(FakeOp::PadSetPinLength).at(0)), (std::vector<int32_t>{kFakeHandle, 6}));
  EXPECT_EQ(ArgsOf(CallsOf(FakeOp::PadSetTimeout).at(0)), (std::vector<int32_t>{kFakeHandle, 30}));
  EXPECT_EQ(ArgsOf(CallsOf(FakeOp::PadReadPlainPin).at(0)), (std::vector<int32_t>{kFakeHandle, 6}));

  // The time-out has a code of its own, while a failing length and a failing entry share one. The
  // operation lists tell those two apart.
  const PinFailure kFailures[] = {
      {"pin length", FakeOp::PadSetPinLength, -200060,
       {FakeOp::DevOpen, FakeOp::PadSetMode, FakeOp::PadSetPinLength, FakeOp::DevClose}},
      {"time-out, before the PIN is asked for", FakeOp::PadSetTimeout, -200061,
       {FakeOp::DevOpen, FakeOp::PadSetMode, FakeOp::PadSetPinLength, FakeOp::PadSetTimeout, FakeOp::DevClose}},
      {"PIN entry", FakeOp::PadReadPlainPin, -200060,
       {FakeOp::DevOpen, FakeOp::PadSetMode, FakeOp::PadSetPinLength, FakeOp::PadSetTimeout,
        FakeOp::PadReadPlainPin, FakeOp::DevClose}},
  };
  for (const PinFailure& f : kFailures) {
    SCOPED_TRACE(f.name);
    FakeDevice_Reset();
    pin.fill('x');
    // The answer carries digits together with a failing status, so a driver that went by the text
    // instead of the status would be caught writing them.
    FakeAnswer failure = Text("123456789", 0x0002);
    Script(f.failing, failure);
    EXPECT_EQ(drv().getPlanPin(0, 5, pin.data()), f.expected);
    EXPECT_EQ(Ops(), f.ops);
    // Compares the whole array by its size, as there is no NUL in it to stop at.
    EXPECT_EQ(std::string(pin.data(), pin.size()), std::string(pin.size(), 'x'))
        << "the caller's buffer is written only on success";
  }
}

TEST_F(DriverTest, GetEnPinSequenceAndFailures) {
  // Eight bytes of PIN block and a ninth that the driver sets to zero. The 0xEE filling makes sure
  // that this zero was really written.
  std::array<uint8_t, 9> block;
  block.fill(0xEE);
  Script(FakeOp::PadReadPinBlock, Text("0123456789ABCDEF"));
  EXPECT_EQ(drv().getEnPin(0, 1, 2, 3, 4, block.data()), 0);
  EXPECT_EQ(block, (std::array<uint8_t, 9>{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x00}));
  EXPECT_EQ(Ops(), (Seq{FakeOp::DevOpen, FakeOp::PadSetMode, FakeOp::PadSetPinLength, FakeOp::PadSetTimeout,
                        FakeOp::PadSelectWorkKey, FakeOp::PadReadPinBlock, FakeOp::DevClose}));
  EXPECT_EQ(ArgsOf(CallsOf(FakeOp::PadSetMode).at(0)), std::vector<int32_t>{1});
  // The caller's 1, 2, 3, 4 are split over two operations: 2 and 3 select the work key, 1 and 4 go
  // to the reading of the PIN block.
  EXPECT_EQ(ArgsOf(CallsOf(FakeOp::PadSelectWorkKey).at(0)), (std::vector<int32_t>{kFakeHandle, 2, 3}));
  EXPECT_EQ(ArgsOf(CallsOf(FakeOp::PadReadPinBlock).at(0)), (std::vector<int32_t>{kFakeHandle, 1, 4}));

  // The steps that each failing case runs through. A failing PIN length is already the last of
  // them, so only DevClose follows it.
  const Seq head = {FakeOp::DevOpen, FakeOp::PadSetMode, FakeOp::PadSetPinLength};
  const PinFailure kFailures[] = {
      {"pin length", FakeOp::PadSetPinLength, -200060, {FakeOp::DevClose}},
      {"time-out", FakeOp::PadSetTimeout, -200061, {FakeOp::PadSetTimeout, FakeOp::DevClose}},
      {"work key", FakeOp::PadSelectWorkKey, -200060,
       {FakeOp::PadSetTimeout, FakeOp::PadSelectWorkKey, FakeOp::DevClose}},
      {"PIN block", FakeOp::PadReadPinBlock, -200060,
       {FakeOp::PadSetTimeout, FakeOp::PadSelectWorkKey, FakeOp::PadReadPinBlock, FakeOp::DevClose}},
  };
  for (const PinFailure& f : kFailures) {
    SCOPED_TRACE(f.name);
    FakeDevice_Reset();
    block.fill(0xEE);
    // 0x0100 has a zero low byte but still counts as a failure, because the low 16 bits are judged
    // together.
    Script(f.failing, Text("0123456789ABCDEF", 0x0100));
    EXPECT_EQ(drv().getEnPin(0, 1, 2, 3, 4, block.data()), f.expected);
    Seq expected = head;
    expected.insert(expected.end(), f.ops.begin(), f.ops.end());
    EXPECT_EQ(Ops(), expected);
    EXPECT_EQ(block[0], 0xEE) << "the driver writes only on success";
  }
}

// The pad's text is read as if padded on the right with F to 16 characters.
TEST_F(DriverTest, PinBlockFromThePadsHexText) {
  // A hundred characters without a closing NUL, so the conversion has to stop after 16 by its own
  // count.
  std::string hundredAs(100, 'A');
  FakeAnswer unterminated = Bytes(std::vector<uint8_t>(hundredAs.begin(), hundredAs.end()));
  // "12345" is read as 12345FFFFFFFFFFF and gives 12 34 5F and then FF. In "1G" the G counts as F,
  // which gives 1F. The literal "12\0" "34" is written in two pieces because "\034" would be a
  // single octal escape; its length 5 is given explicitly so that the text does not end at the
  // NUL.
  const struct {
    const char* name;
    FakeAnswer padText;
    std::array<uint8_t, 8> expected;
  } kCases[] = {
      {"full text", Text("0123456789ABCDEF"), {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
      {"odd length", Text("12345"), {0x12, 0x34, 0x5F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"empty", Text(""), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"non-hex character reads F", Text("1G"), {0x1F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"lower case", Text("ab"), {0xAB, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"longer text: first 16 characters", Text("FEDCBA98765432100011"),
       {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}},
      {"nothing after the NUL is read", Text(std::string("12\0" "34", 5)), {0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {"text filling the pad's area", unterminated, {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeDevice_Reset();
    Script(FakeOp::PadReadPinBlock, c.padText);
    std::array<uint8_t, 9> block;
    block.fill(0xEE);
    // Handle 7 is the caller's own, so no session is opened around the call. The bytes below are
    // worth comparing only if it succeeded.
    ASSERT_EQ(drv().getEnPin(7, 1, 2, 3, 4, block.data()), 0);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.begin() + 8),
              std::vector<uint8_t>(c.expected.begin(), c.expected.end()));
    EXPECT_EQ(block[8], 0x00);
  }
}

}  // namespace
}  // namespace drvtest

// QR codes: the scanner's path, the reader's path, and the text handed over.
#include <array>
#include <cstring>

#include "driver_fixture.h"

namespace drvtest {
namespace {

constexpr int32_t kScanner = 0x77;
using Seq = std::vector<FakeOp>;

class QrTest : public DriverTest {
 protected:
  // The '#' fill is a sentinel: Untouched() can only prove that a failed read wrote nothing if the
  // buffer was filled before that read, so loops refill it on each pass.
  QrTest() { text.fill('#'); }
  int32_t Read(int32_t handle) { return drv().getQrInfo(handle, 20, text.data()); }
  bool Untouched() const {
    for (char c : text)
      if (c != '#') return false;
    return true;
  }
  std::array<char, 1024> text;
};

TEST_F(QrTest, ScannerReadsAndTheReaderIsNeverTouched) {
  scratch().WriteLocal("CardReader_QK.INI", "[reader_config]\nport=4\nbaud=9600\n");
  // Own open, no handle and a negative handle all give the same calls, because the scanner is
  // tried before the handle matters.
  for (int32_t handle : {0, 5, -1}) {
    SCOPED_TRACE(handle);
    FakeDevice_Reset();
    text.fill('#');
    Script(FakeOp::ScannerOpen, Status(kScanner));
    Script(FakeOp::ScannerQrCode, Text("https://example.invalid/qr?id=42"));
    EXPECT_EQ(Read(handle), 0);
    EXPECT_STREQ(text.data(), "https://example.invalid/qr?id=42");
    // The light is on only around the read, and the scanner is closed last.
    EXPECT_EQ(Ops(), (Seq{FakeOp::ScannerOpen, FakeOp::ScannerBacklight, FakeOp::ScannerQrCode, FakeOp::ScannerBacklight,
                          FakeOp::ScannerClose}));
    const auto lights = CallsOf(FakeOp::ScannerBacklight);
    EXPECT_EQ(ArgsOf(lights.at(0)), (std::vector<int32_t>{kScanner, 1}));
    EXPECT_EQ(ArgsOf(lights.at(1)), (std::vector<int32_t>{kScanner, 0}));
    // The configured port reaches the open call one lower: port=4 arrives as 3, while the baud
    // rate passes unchanged.
    EXPECT_EQ(ArgsOf(CallsOf(FakeOp::ScannerOpen).at(0)), (std::vector<int32_t>{3, 9600}));
    EXPECT_EQ(ArgsOf(CallsOf(FakeOp::ScannerQrCode).at(0)), (std::vector<int32_t>{kScanner, 20}));
    EXPECT_EQ(ArgsOf(CallsOf(FakeOp::ScannerClose).at(0)), std::vector<int32_t>{kScanner});
  }
}

TEST_F(QrTest, ScannerFailures) {
  // backlightOn and backlightOff answer the first and second backlight call in turn. When
  // switching on is refused, there is no second call, so the read and the switching off are both
  // missing from ops.
  const struct {
    const char* name;
    FakeAnswer backlightOn, code, backlightOff;
    int32_t expected;
    Seq ops;
  } kCases[] = {
      {"backlight refused", Status(-1), Text("x"), Status(0), -200102,
       {FakeOp::ScannerOpen, FakeOp::ScannerBacklight, FakeOp::ScannerClose}},
      {"read fails", Status(0), Text("x", -3), Status(0), -200102,
       {FakeOp::ScannerOpen, FakeOp::ScannerBacklight, FakeOp::ScannerQrCode, FakeOp::ScannerBacklight, FakeOp::ScannerClose}},
      {"positive results succeed", Status(1), Text("ok", 2), Status(0), 0,
       {FakeOp::ScannerOpen, FakeOp::ScannerBacklight, FakeOp::ScannerQrCode, FakeOp::ScannerBacklight, FakeOp::ScannerClose}},
      {"switching off is not looked at", Status(0), Text("ok"), Status(-1), 0,
       {FakeOp::ScannerOpen, FakeOp::ScannerBacklight, FakeOp::ScannerQrCode, FakeOp::ScannerBacklight, FakeOp::ScannerClose}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeDevice_Reset();
    text.fill('#');
    Script(FakeOp::ScannerOpen, Status(kScanner));
    Script(FakeOp::ScannerBacklight, c.backlightOn);
    Script(FakeOp::ScannerBacklight, c.backlightOff);
    Script(FakeOp::ScannerQrCode, c.code);
    // Closing fails in every case, yet the successful rows still expect 0, so the result of the
    // close must not affect the outcome.
    Script(FakeOp::ScannerClose, Status(-1));
    EXPECT_EQ(Read(0), c.expected);
    EXPECT_EQ(Ops(), c.ops);
    if (c.expected == 0)
      EXPECT_STREQ(text.data(), "ok");
    else
      EXPECT_TRUE(Untouched());
  }
}

// 0 and the open's failure values mean no scanner; 0xFFFFFF00 is a handle.
TEST_F(QrTest, WithoutScannerTheReaderReads) {
  // As signed numbers 0xFFFFFF01 is -255 and 0xFFFFFFFB is -5, both failures, while 0xFFFFFF00 is
  // -256 and a handle. 0x80000000 is negative too, so a plain test for a negative result would
  // wrongly reject it.
  const std::pair<uint32_t, bool> kOpens[] = {
      {0, false}, {0xFFFFFF01u, false}, {0xFFFFFFFBu, false}, {0xFFFFFF00u, true}, {0x80000000u, true}};
  for (const auto& [open, scanner] : kOpens) {
    SCOPED_TRACE(open);
    FakeDevice_Reset();
    Script(FakeOp::ScannerOpen, Status(static_cast<int32_t>(open)));
    // Both devices have a text ready, so the text that arrives tells which path was taken.
    Script(FakeOp::ReaderQrCode, Text("reader"));
    Script(FakeOp::ScannerQrCode, Text("scanner"));
    EXPECT_EQ(Read(0), 0);
    EXPECT_STREQ(text.data(), scanner ? "scanner" : "reader");
    if (!scanner) {
      // With handle 0 the driver opens the reader itself and closes it again after the read.
      EXPECT_EQ(Ops(), (Seq{FakeOp::ScannerOpen, FakeOp::DevOpen, FakeOp::ReaderQrCode, FakeOp::DevClose}));
      EXPECT_EQ(ArgsOf(CallsOf(FakeOp::ReaderQrCode).at(0)), (std::vector<int32_t>{kFakeHandle, 20}));
    }
  }
}

TEST_F(QrTest, ReaderPathFailures) {
  // No answer is scripted for the scanner's open here, and the expected calls show that this leads
  // to the reader.
  Script(FakeOp::ReaderQrCode, Text("x", -1));
  EXPECT_EQ(Read(0), -200102);
  EXPECT_EQ(Ops(), (Seq{FakeOp::ScannerOpen, FakeOp::DevOpen, FakeOp::ReaderQrCode, FakeOp::DevClose}));
  EXPECT_TRUE(Untouched());

  FakeDevice_Reset();
  Script(FakeOp::ReaderQrCode, Text("x", -1));
  // A caller's nonzero handle is used as it is: the driver neither opens nor closes the reader,
  // even when the read fails.
  EXPECT_EQ(Read(8), -200102);
  EXPECT_EQ(Ops(), (Seq{FakeOp::ScannerOpen, FakeOp::ReaderQrCode}));
  EXPECT_EQ(ArgsOf(CallsOf(FakeOp::ReaderQrCode).at(0)), (std::vector<int32_t>{8, 20}));

  FakeDevice_Reset();
  // A reader that cannot be opened gives -200001, distinct from the -200102 of a failed read.
  Script(FakeOp::DevOpen, Status(-2));
  EXPECT_EQ(Read(0), -200001);
  EXPECT_TRUE(Untouched());
}

// The text buffer takes 1023 characters and the NUL; a text that fills it
// without a NUL cannot be handed over and is refused.
TEST_F(QrTest, TextLengthsOnBothPaths) {
  // 1023 characters plus the NUL fill the 1024 bytes of text exactly; one more character leaves no
  // room for the NUL.
  const std::string longest(1023, 'Q');
  const std::string overlong(1024, 'Q');
  FakeAnswer unterminated = Bytes(std::vector<uint8_t>(overlong.begin(), overlong.end()));
  for (bool scanner : {true, false}) {
    SCOPED_TRACE(scanner ? "scanner" : "reader");
    const FakeOp read = scanner ? FakeOp::ScannerQrCode : FakeOp::ReaderQrCode;
    // Each run starts from a reset device and a refilled buffer, so the three lengths cannot
    // influence each other. Leaving the scanner's open unscripted selects the reader.
    auto run = [&](const FakeAnswer& answer) {
      FakeDevice_Reset();
      text.fill('#');
      if (scanner) Script(FakeOp::ScannerOpen, Status(kScanner));
      Script(read, answer);
      return Read(0);
    };
    EXPECT_EQ(run(Text(longest)), 0);
    EXPECT_EQ(std::string(text.data()), longest);

    EXPECT_EQ(run(Text("")), 0);
    EXPECT_EQ(text[0], '\0');
    EXPECT_EQ(text[1], '#') << "only the NUL is copied";

    EXPECT_EQ(run(unterminated), -200102);
    EXPECT_TRUE(Untouched());
    // A refused text must still release the device that supplied it.
    EXPECT_EQ(Ops().back(), scanner ? FakeOp::ScannerClose : FakeOp::DevClose);
  }
}

TEST_F(QrTest, NullTextIsRefusedBeforeTheDevices) {
  EXPECT_EQ(drv().getQrInfo(0, 20, nullptr), -200099);
  // Not even the scanner's open is recorded, so the pointer is checked before anything else.
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace drvtest

// The identity-card module: the items into the caller's buffers, the photo as
// base64 text, and what is left behind at each failing step.
#include <array>
#include <cstring>

#include "driver_fixture.h"

namespace drvtest {
namespace {

// The caller's buffers, each exactly the size the driver clears, surrounded
// by guard bytes that must stay untouched.
struct PidBuffers {
  static constexpr size_t kGuard = 8;
  // A view of one buffer without its array size, so that tests can loop over arrays of different
  // types.
  struct Ref {
    char* data() const { return ptr; }
    char* ptr;
    size_t size;   // the whole buffer, guard included
    size_t clear;  // the bytes the driver clears
    // The number the module knows the item by. It equals the index in refs up to 6; the last
    // entry, index 7, is item 8.
    int32_t item;
  };

  std::array<char, 31 + kGuard> info0;
  std::array<char, 4 + kGuard> info1;
  std::array<char, 10 + kGuard> info2;
  std::array<char, 9 + kGuard> info3;
  std::array<char, 100 + kGuard> info4;
  std::array<char, 19 + kGuard> info5;
  std::array<char, 80 + kGuard> info6;
  std::array<char, 9 + kGuard> info8;
  // Has no guard and no entry in refs, because the driver empties just its first four bytes rather
  // than a full size.
  std::array<char, 64> photo;
  // Declared after the arrays it points into, and set before the constructor body runs Fill, which
  // goes through it.
  std::array<Ref, 8> refs = {{{info0.data(), info0.size(), 31, 0},
                              {info1.data(), info1.size(), 4, 1},
                              {info2.data(), info2.size(), 10, 2},
                              {info3.data(), info3.size(), 9, 3},
                              {info4.data(), info4.size(), 100, 4},
                              {info5.data(), info5.size(), 19, 5},
                              {info6.data(), info6.size(), 80, 6},
                              {info8.data(), info8.size(), 9, 8}}};

  PidBuffers() { Fill('#'); }
  // A copy would hold pointers into the original object's arrays, so copying is ruled out.
  PidBuffers(const PidBuffers&) = delete;
  PidBuffers& operator=(const PidBuffers&) = delete;
  void Fill(char c) {
    for (const Ref& r : refs) std::memset(r.data(), c, r.size);
    photo.fill(c);
  }
  std::vector<const Ref*> Items() const {
    std::vector<const Ref*> out;
    for (const Ref& r : refs) out.push_back(&r);
    return out;
  }
};

// In the order of refs, so a text and its buffer share an index.
const char* const kItemTexts[] = {"ZHANG SAN", "1", "01", "19800101", "ADDRESS LINE", "110101198001011234",
                                  "POLICE OFFICE", "20200101"};

class IdCardTest : public DriverTest {
 protected:
  // Passes the buffers in the order the driver takes them; b must have been filled anew if the
  // test checks for untouched bytes.
  int32_t Read(int32_t handle, const char* photoDir) {
    return drv().getPidInfo(handle, photoDir, b.info0.data(), b.info1.data(), b.info2.data(), b.info3.data(),
                            b.info4.data(), b.info5.data(), b.info6.data(), b.info8.data(), b.photo.data());
  }
  // Scripts every item, the photo's file name and its base64 text.
  void ScriptCard(const char* photoFile = "zp.bmp") {
    // The photo's file name comes through the same operation as the items, so it has to be queued
    // after the eight texts.
    for (const char* text : kItemTexts) Script(FakeOp::IdGetCardInfo, Text(text));
    Script(FakeOp::IdGetCardInfo, Text(photoFile));
    // The result 8 is the text's length. A positive result is a success for this call, unlike the
    // others, where a nonzero status such as 1 is a failure.
    Script(FakeOp::IdFileToBase64, Text("Qk02AAAA", 8));
  }
  PidBuffers b;
};

// With handle 0 the driver opens the reader itself, passes that handle on and closes it at the
// end. The module's files are deleted after the conversion has read them and before the beep.
TEST_F(IdCardTest, ReadsItemsAndPhoto) {
  ScriptCard();
  EXPECT_EQ(Read(0, "D:\\photo"), 0);
  int index = 0;
  for (const PidBuffers::Ref* r : b.Items()) EXPECT_STREQ(r->data(), kItemTexts[index++]);
  EXPECT_STREQ(b.photo.data(), "Qk02AAAA");

  using Op = FakeOp;
  EXPECT_EQ(Ops(), (std::vector<FakeOp>{Op::DevOpen, Op::IdSetPhotoPath, Op::IdReadCard, Op::IdGetCardInfo,
                                        Op::IdGetCardInfo, Op::IdGetCardInfo, Op::IdGetCardInfo, Op::IdGetCardInfo,
                                        Op::IdGetCardInfo, Op::IdGetCardInfo, Op::IdGetCardInfo, Op::IdGetCardInfo,
                                        Op::IdFileToBase64, Op::IdDeleteOutputFile, Op::IdDeleteAllPicture, Op::DevBeep,
                                        Op::DevClose}));
  EXPECT_EQ(TextOf(CallsOf(Op::IdSetPhotoPath).at(0)), "D:\\photo");
  EXPECT_EQ(ArgsOf(CallsOf(Op::IdReadCard).at(0)), std::vector<int32_t>{kFakeHandle});
  std::vector<int32_t> items;
  for (const FakeCall& call : CallsOf(Op::IdGetCardInfo)) {
    EXPECT_EQ(call.args[0], kFakeHandle);
    items.push_back(call.args[1]);
  }
  // Item 7 is not asked for, and 10 is the request for the photo's file name.
  EXPECT_EQ(items, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 8, 10}));
  // The folder and the file name are joined with one backslash.
  EXPECT_EQ(TextOf(CallsOf(Op::IdFileToBase64).at(0)), "D:\\photo\\zp.bmp");
  EXPECT_EQ(ArgsOf(CallsOf(Op::DevBeep).at(0)), (std::vector<int32_t>{kFakeHandle, 2, 5, 1}));
}

// Nothing is scripted, so the fake's default answers make the read succeed without text. For info1
// bytes 0 to 3 must be zero and bytes 4 to 11 still '#'.
TEST_F(IdCardTest, EveryItemBufferIsClearedToItsSizeBeforeItsRead) {
  // Items that deliver no text leave exactly their cleared bytes behind.
  EXPECT_EQ(Read(5, "dir"), 0);
  for (const PidBuffers::Ref* r : b.Items()) {
    SCOPED_TRACE(r->item);
    for (size_t i = 0; i < r->clear; ++i) ASSERT_EQ(r->data()[i], '\0') << i;
    for (size_t i = r->clear; i < r->size; ++i) ASSERT_EQ(r->data()[i], '#') << i;
  }
}

// Before the card is read there are no files of this read to remove, so a failure here must go
// straight to closing the reader.
TEST_F(IdCardTest, FailureBeforeTheCardIsReadDeletesNothing) {
  for (FakeOp failing : {FakeOp::IdSetPhotoPath, FakeOp::IdReadCard}) {
    SCOPED_TRACE(failing);
    FakeDevice_Reset();
    b.Fill('#');
    Script(failing, Status(0x0001));
    EXPECT_EQ(Read(0, "dir"), -200090);
    EXPECT_TRUE(CallsOf(FakeOp::IdDeleteOutputFile).empty());
    EXPECT_TRUE(CallsOf(FakeOp::IdDeleteAllPicture).empty());
    EXPECT_TRUE(CallsOf(FakeOp::IdGetCardInfo).empty());
    EXPECT_EQ(Ops().back(), FakeOp::DevClose);
    EXPECT_EQ(std::string(b.photo.data(), 4), std::string(4, '\0')) << "the photo text is emptied first";
    // The fifth byte is untouched, so emptying the photo text means exactly four zero bytes.
    EXPECT_EQ(b.photo[4], '#');
    // Item buffers are cleared one by one just before their own read, which was not reached.
    EXPECT_EQ(b.info0[0], '#');
  }
}

// Fails the item reads one after another, from index 0 to 7. Buffers before the failing one hold
// their texts, the failing one was cleared, and later ones were not touched.
TEST_F(IdCardTest, ItemFailureKeepsEarlierItemsAndDeletesTheModulesFiles) {
  for (int failing = 0; failing < 8; ++failing) {
    SCOPED_TRACE(failing);
    FakeDevice_Reset();
    b.Fill('#');
    for (int i = 0; i < failing; ++i) Script(FakeOp::IdGetCardInfo, Text(kItemTexts[i]));
    // The module writes "p" and its NUL although it reports a failure, so the check for cleared
    // bytes below starts at index 2.
    Script(FakeOp::IdGetCardInfo, Text("p", 0x0005));
    EXPECT_EQ(Read(0, "dir"), -200090);
    const auto items = b.Items();
    for (int i = 0; i < failing; ++i) EXPECT_STREQ(items[i]->data(), kItemTexts[i]);
    // The failing item's buffer was cleared to its size before the module wrote.
    const PidBuffers::Ref& cleared = *items[failing];
    EXPECT_STREQ(cleared.data(), "p");
    for (size_t i = 2; i < cleared.clear; ++i) EXPECT_EQ(cleared.data()[i], '\0') << i;
    EXPECT_EQ(cleared.data()[cleared.clear], '#');
    for (size_t i = failing + 1; i < items.size(); ++i) EXPECT_EQ(items[i]->data()[0], '#') << "untouched";
    EXPECT_EQ(std::string(b.photo.data(), 4), std::string(4, '\0'));
    const std::vector<FakeOp> ops = Ops();
    // Keeps the iterator arithmetic below within the vector.
    ASSERT_GE(ops.size(), 3u);
    // The deletions run straight into the close, so a failed read gives no beep.
    EXPECT_EQ(std::vector<FakeOp>(ops.end() - 3, ops.end()),
              (std::vector<FakeOp>{FakeOp::IdDeleteOutputFile, FakeOp::IdDeleteAllPicture, FakeOp::DevClose}));
    EXPECT_TRUE(CallsOf(FakeOp::IdFileToBase64).empty());
  }
}

// A failure at either photo step ends the read with the same clean-up as a failed item, though the
// eight items were delivered.
TEST_F(IdCardTest, PhotoStepFailuresDeleteTheModulesFiles) {
  const struct {
    const char* name;
    FakeAnswer photoFile;
    FakeAnswer base64;
    bool converts;
  } kCases[] = {
      {"photo file name unreadable", Text("zp.bmp", 1), Text("Qk0="), false},
      {"conversion negative", Text("zp.bmp"), Text("Qk0=", -1), true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    FakeDevice_Reset();
    for (const char* text : kItemTexts) Script(FakeOp::IdGetCardInfo, Text(text));
    Script(FakeOp::IdGetCardInfo, c.photoFile);
    Script(FakeOp::IdFileToBase64, c.base64);
    EXPECT_EQ(Read(0, "dir"), -200090);
    // An unreadable file name leaves nothing to convert, so the conversion must not be called.
    EXPECT_EQ(CallsOf(FakeOp::IdFileToBase64).size(), c.converts ? 1u : 0u);
    EXPECT_EQ(CallsOf(FakeOp::IdDeleteOutputFile).size(), 1u);
    EXPECT_EQ(CallsOf(FakeOp::IdDeleteAllPicture).size(), 1u);
    EXPECT_TRUE(CallsOf(FakeOp::DevBeep).empty());
    EXPECT_EQ(Ops().back(), FakeOp::DevClose);
  }
}

// The module's item call takes no size: a text that fills the caller's size
// without its NUL fails the read and never reaches past the caller's buffer.
TEST_F(IdCardTest, ItemTextMustEndWithinTheCallersSize) {
  for (int item = 0; item < 8; ++item) {
    for (const bool fits : {true, false}) {
      SCOPED_TRACE(testing::Message() << "item index " << item << (fits ? " fits" : " too long"));
      FakeDevice_Reset();
      b.Fill('#');
      // The vector is a temporary, but its pointers lead into b.refs, so the reference stays
      // valid.
      const PidBuffers::Ref& target = *b.Items()[item];
      // The fitting text leaves one byte for its NUL. The other one is 20 characters over, more
      // than the 8 guard bytes, so for info1 the lengths are 3 and 24.
      const std::string text(fits ? target.clear - 1 : target.clear + 20, 'x');
      for (int i = 0; i < 8; ++i) Script(FakeOp::IdGetCardInfo, Text(i == item ? text.c_str() : kItemTexts[i]));
      Script(FakeOp::IdGetCardInfo, Text("zp.bmp"));
      Script(FakeOp::IdFileToBase64, Text("Qk0="));
      EXPECT_EQ(Read(0, "dir"), fits ? 0 : -200090);
      if (fits) {
        EXPECT_EQ(std::string(target.data()), text);
      }
      // A text that is too long is not delivered in part: the buffer stays cleared over its whole
      // size.
      for (size_t i = 0; !fits && i < target.clear; ++i) ASSERT_EQ(target.data()[i], '\0') << i;
      for (size_t i = target.clear; i < target.size; ++i) ASSERT_EQ(target.data()[i], '#') << i;
    }
  }
}

// The full path must fit 99 characters; a longer one is refused before the
// conversion, like any failing step after the card was read.
TEST_F(IdCardTest, PhotoPathLongerThan99CharactersIsRefused) {
  const std::string file = "zp.bmp";
  for (size_t pathLength : {98u, 99u, 100u, 140u}) {
    SCOPED_TRACE(pathLength);
    FakeDevice_Reset();
    // Takes off the backslash and the six characters of the file name, so a path of 99 needs a
    // folder of 92.
    const std::string folder(pathLength - 1 - file.size(), 'p');
    ScriptCard(file.c_str());
    const int32_t result = Read(0, folder.c_str());
    if (pathLength <= 99) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(TextOf(CallsOf(FakeOp::IdFileToBase64).at(0)), folder + "\\" + file);
    } else {
      EXPECT_EQ(result, -200090);
      EXPECT_TRUE(CallsOf(FakeOp::IdFileToBase64).empty());
      // The card was already read at this point, so the module's pictures are still removed.
      EXPECT_EQ(CallsOf(FakeOp::IdDeleteAllPicture).size(), 1u);
    }
  }
}

// Tries the photo folder and one item buffer as null. The refusal comes before the reader is
// opened, so nothing is left to close.
TEST_F(IdCardTest, NullBuffersAreRefusedBeforeTheDevice) {
  EXPECT_EQ(drv().getPidInfo(0, nullptr, b.info0.data(), b.info1.data(), b.info2.data(), b.info3.data(),
                             b.info4.data(), b.info5.data(), b.info6.data(), b.info8.data(), b.photo.data()),
            -200099);
  EXPECT_EQ(drv().getPidInfo(0, "dir", b.info0.data(), b.info1.data(), b.info2.data(), nullptr, b.info4.data(),
                             b.info5.data(), b.info6.data(), b.info8.data(), b.photo.data()),
            -200099);
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace drvtest

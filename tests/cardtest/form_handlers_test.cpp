// The form's five handlers over the fake widgets and the fake card library.
// Texts here are compiled to GBK, as the library's and the form's are.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fake_form.h"
#include "frm_main.h"

namespace cardtest {
namespace {

// The framework builds a new fixture for each test, so scripts, call counts and widget texts never
// carry over from one test to the next.
class FormHandlers : public ::testing::Test {
 protected:
  std::array<std::string, 6> HolderBoxes() const {
    std::array<std::string, 6> boxes;
    for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = widgets_.Text(kHolderEdits[i]);
    return boxes;
  }
  // A mouse click: the mouse-down handler, then the click handler.
  void ClickRead() {
    form_.Button1MouseDown();
    form_.Button1Click();
  }
  void ClickLookUp() {
    form_.Button2MouseDown();
    form_.Button2Click();
  }

  // Members are built in this order and destroyed in reverse: the card script and the widgets
  // exist before the form receives them, and outlast it.
  FakeCard card_;
  FakeWidgets widgets_;
  TForm1 form_{widgets_, FakeCard::Calls()};
};

using Boxes = std::array<std::string, 6>;

// A line as the card call returns it, and the text expected afterwards in each of the six boxes,
// in kHolderEdits order.
struct ReadCase {
  const char* line;
  Boxes boxes;
};

class CardLines : public FormHandlers, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(CardLines, FillTheSixBoxes) {
  // The old text makes a box that the read skipped stand out from one that was set to empty.
  widgets_.Fill("old");
  card_.readText = GetParam().line;
  ClickRead();
  EXPECT_EQ(HolderBoxes(), GetParam().boxes) << GetParam().line;
  EXPECT_TRUE(widgets_.boxes.empty());
  EXPECT_EQ(widgets_.Text(ControlId::Edit_qrinfo), "old") << "only the six boxes change";
}

// Fields after the sixth are dropped and missing ones give empty boxes. An empty field keeps its
// place: "A||C" puts C in the third box. In the last line the second GBK byte of 瑋 equals the
// separator, so a plain byte search would cut the name and shift every later field.
INSTANTIATE_TEST_SUITE_P(
    Lines, CardLines,
    ::testing::Values(ReadCase{"A|B|C|D|E|F|", {"A", "B", "C", "D", "E", "F"}},
                      ReadCase{"A|B|C|D|E|F|G|", {"A", "B", "C", "D", "E", "F"}},
                      ReadCase{"A|B|C|D", {"A", "B", "C", "D", "", ""}},
                      ReadCase{"A||C|D|E|F", {"A", "", "C", "D", "E", "F"}},
                      ReadCase{"A|B|C|D|E|F", {"A", "B", "C", "D", "E", "F"}},
                      ReadCase{"", {"", "", "", "", "", ""}},
                      ReadCase{"31000000000012345678|张瑋|310101198507214521|00|2|B20451178|",
                               {"31000000000012345678", "张瑋", "310101198507214521", "00", "2", "B20451178"}}));

TEST_F(FormHandlers, FailedReadShowsTheMessageAndLeavesTheBoxesEmpty) {
  widgets_.Fill("old");
  card_.readResult = -200006;
  ClickRead();
  ASSERT_EQ(widgets_.boxes.size(), 1u);
  // The fake supplies the text from "寻卡错误" on; the form adds the prefix.
  EXPECT_EQ(widgets_.boxes[0].text, "错误信息：寻卡错误，错误码：-200006");
  EXPECT_EQ(widgets_.boxes[0].title, "错误");
  EXPECT_EQ(card_.messageCodes, std::vector<int32_t>{-200006});
  EXPECT_EQ(HolderBoxes(), Boxes{}) << "emptied by the mouse-down";
}

TEST_F(FormHandlers, KeyboardActivationRunsTheClickWithoutTheMouseDown) {
  widgets_.Fill("old");
  card_.readResult = -200006;
  // With no mouse-down nothing empties the boxes, and the failed read writes none of them, so the
  // old text stays.
  form_.Button1Click();
  EXPECT_EQ(HolderBoxes(), (Boxes{"old", "old", "old", "old", "old", "old"}));
  EXPECT_EQ(widgets_.boxes.size(), 1u);

  // Text that is not a number ends the click before any message is fetched, so the message box
  // keeps what Fill put there.
  widgets_.SetText(ControlId::Edit_errno, "abc");
  form_.Button2Click();
  EXPECT_EQ(widgets_.Text(ControlId::Edit_errmessage), "old");
}

TEST_F(FormHandlers, QrTextAndAFailureAfterIt) {
  card_.qrText = "CITYCARD:PAY:3100000012345678";
  form_.Button3Click();
  EXPECT_EQ(widgets_.Text(ControlId::Edit_qrinfo), "CITYCARD:PAY:3100000012345678");
  // Checked before the second click, which would add another 20 to the list.
  EXPECT_EQ(card_.qrScanParams, std::vector<int32_t>{20});

  // The fake writes no text on failure, and the earlier code must stay in its box.
  card_.qrResult = -200001;
  form_.Button3Click();
  ASSERT_EQ(widgets_.boxes.size(), 1u);
  EXPECT_EQ(widgets_.boxes[0].text, "错误信息：打开读卡器端口错误，错误码：-200001");
  EXPECT_EQ(widgets_.boxes[0].title, "错误");
  EXPECT_EQ(widgets_.Text(ControlId::Edit_qrinfo), "CITYCARD:PAY:3100000012345678");
}

// The driver may write 1023 characters and a zero byte: all of it is shown,
// and under the sanitizers nothing is written past the buffer.
TEST_F(FormHandlers, LongestQrTextIsShownWhole) {
  card_.qrText = std::string(1023, 'Q');
  form_.Button3Click();
  EXPECT_EQ(widgets_.Text(ControlId::Edit_qrinfo), std::string(1023, 'Q'));
}

// The code is compared only when a message is expected; the 0 beside nullptr is a filler.
struct CodeCase {
  const char* typed;
  const char* message;  // nullptr: not a whole number, nothing is called
  int32_t code;
};

class TypedCodes : public FormHandlers, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(TypedCodes, GiveTheMessageOrEndQuietly) {
  widgets_.SetText(ControlId::Edit_errno, GetParam().typed);
  // Old text here shows that the mouse-down empties the box even when the click then ends quietly.
  widgets_.SetText(ControlId::Edit_errmessage, "old");
  ClickLookUp();
  if (GetParam().message == nullptr) {
    EXPECT_TRUE(card_.messageCodes.empty());
    EXPECT_EQ(widgets_.Text(ControlId::Edit_errmessage), "");
  } else {
    // Exactly one lookup, made with the parsed value.
    EXPECT_EQ(card_.messageCodes, std::vector<int32_t>{GetParam().code});
    EXPECT_EQ(widgets_.Text(ControlId::Edit_errmessage), GetParam().message);
  }
  EXPECT_TRUE(widgets_.boxes.empty());
}

// Blanks around the number and a leading plus are accepted. Both ends of the 32-bit range pass,
// and one step beyond either end is refused, as are inner blanks, a hexadecimal prefix, a doubled
// or lone sign and full-width digits. The fake names only two codes, so the other numbers share
// one general text.
INSTANTIATE_TEST_SUITE_P(
    Typed, TypedCodes,
    ::testing::Values(CodeCase{" -200001 ", "打开读卡器端口错误，错误码：-200001", -200001},
                      CodeCase{"\t-200006\r\n", "寻卡错误，错误码：-200006", -200006},
                      CodeCase{"+0", "其它未知错误，错误码：0", 0},
                      CodeCase{"2147483647", "其它未知错误，错误码：2147483647", 2147483647},
                      CodeCase{"-2147483648", "其它未知错误，错误码：-2147483648", INT32_MIN},
                      CodeCase{"abc", nullptr, 0}, CodeCase{"", nullptr, 0}, CodeCase{"  ", nullptr, 0},
                      CodeCase{"2147483648", nullptr, 0}, CodeCase{"-2147483649", nullptr, 0},
                      CodeCase{"99999999999999999999", nullptr, 0}, CodeCase{"-", nullptr, 0},
                      CodeCase{"12 34", nullptr, 0}, CodeCase{"0x10", nullptr, 0}, CodeCase{"--1", nullptr, 0},
                      CodeCase{"１２", nullptr, 0}));

// While a call runs, the driver dispatches window messages: a click or a
// mouse-down that arrives then does nothing, and the library is not entered.
TEST_F(FormHandlers, EventsDuringARunningCallAreIgnored) {
  card_.readText = "A|B|C|D|E|F|";
  card_.qrText = "QR";
  // Would be emptied by the nested Button2MouseDown, or overwritten by the click after it, if
  // either got through.
  widgets_.SetText(ControlId::Edit_errmessage, "kept");
  // The hook runs inside both the read and the QR call. A nested Button1Click that was not ignored
  // would enter the read again, which would run this hook again, without end.
  card_.duringCall = [this] {
    EXPECT_TRUE(form_.busy());
    form_.Button1MouseDown();
    form_.Button1Click();
    form_.Button2MouseDown();
    form_.Button2Click();
    form_.Button3Click();
  };
  ClickRead();
  EXPECT_EQ(card_.readCalls, 1);
  EXPECT_EQ(card_.qrCalls, 0);
  EXPECT_TRUE(card_.messageCodes.empty());
  EXPECT_EQ(widgets_.Text(ControlId::Edit_errmessage), "kept");
  EXPECT_EQ(HolderBoxes(), (Boxes{"A", "B", "C", "D", "E", "F"}));

  // The same hook now runs inside the QR call: the read count stays at 1, and the nested
  // Button3Click does not raise the QR count.
  form_.Button3Click();
  EXPECT_EQ(card_.readCalls, 1);
  EXPECT_EQ(card_.qrCalls, 1);
  EXPECT_FALSE(form_.busy());

  // Once the call has returned, the buttons work again.
  card_.duringCall = nullptr;
  form_.Button3Click();
  EXPECT_EQ(card_.qrCalls, 2);
}

}  // namespace
}  // namespace cardtest

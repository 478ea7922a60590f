// The card's and the modules' answers do not stay in the pcsc backend's
// memory. With a bound, the session's thread receives each answer into an
// area of its own, which lives as long as the session: once the answer is
// handed over, or once a step given up at the bound comes back, that area
// holds none of it. (The copies on the caller's stack are wiped as their
// scope ends; no test can look at a stack frame that has gone.)
#include "pcsc_backend_fixture.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace pcsctest {
namespace {

const Bytes kCardSecret = Hex("5A A5 C3 3C 96 69 0F F0 90 00");
const Bytes kModuleSecret = Hex("11 22 33 44 55 66 77 88 90 00");
const Bytes kBlock = Hex("A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 AA AB AC AD AE AF 90 00");

// What the area holds of an answer of size bytes: "" once wiped.
std::string Held(const uint8_t* area, size_t size) {
  if (area == nullptr) return "no area";
  std::string held;
  char two[3];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(two, sizeof two, "%02X", area[i]);
    held += two;
  }
  return std::all_of(area, area + size, [](uint8_t b) { return b == 0; }) ? "" : held;
}

class PcscWipe : public PcscBackendTest {
 protected:
  PcscWipe() {
    fake_.readers[0].card = [](const Bytes& c) {
      if (c == Hex("FF B0 00 04 10")) return kBlock;
      return c[1] == 0x84 ? kCardSecret : EchoCard(c);
    };
    fake_.readers[1].card = [](const Bytes&) { return kModuleSecret; };
  }
};

TEST_F(PcscWipe, AnswerHandedOverIsWipedFromTheSession) {
  auto b = Backend(Settings("", "", 3000));
  int32_t h = b->DevOpen(100, 115200);
  ASSERT_EQ(Activate(*b, h), status::kOk);
  ASSERT_EQ(ResetModule(*b, h), status::kOk);
  const struct {
    const char* name;
    std::function<Bytes()> call;  // what the caller got
    Bytes given;
    Bytes answered;  // what the card or module answered
  } cases[] = {
      {"the card's challenge",
       [&] {
         Bytes a;
         EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &a), status::kOk);
         return a;
       },
       kCardSecret, kCardSecret},
      {"the module's answer",
       [&] {
         Bytes a;
         EXPECT_EQ(Module(*b, h, Hex("80 FA 00 00 08 01 02 03 04 05 06 07 08"), &a), status::kOk);
         return a;
       },
       kModuleSecret, kModuleSecret},
      {"a memory card's block",
       [&] {
         uint8_t block[16] = {};
         EXPECT_EQ(b->M1Read(h, 4, block), status::kOk);
         return Bytes(block, block + 16);
       },
       Bytes(kBlock.begin(), kBlock.end() - 2), kBlock},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.call(), c.given);
    EXPECT_EQ(Held(fake_.LastResponseArea(), c.answered.size()), "");
  }
  b->DevClose(h);
}

TEST_F(PcscWipe, AnswerOfAStepGivenUpIsWipedWhenItComesBack) {
  auto b = Backend(Settings("", "", kBoundMs));
  int32_t h = b->DevOpen(100, 115200);
  ASSERT_EQ(Activate(*b, h), status::kOk);
  fake_.Hang(kCardReader);
  Bytes answer;
  EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &answer), status::kTimedOut);
  ASSERT_TRUE(fake_.AwaitStuckCalls(1));
  const uint8_t* area = fake_.LastResponseArea();
  // The call returns with the challenge; the session given up ends, and is
  // kept (with its area) until the backend's next step.
  ASSERT_NO_FATAL_FAILURE(EndStuckCalls());
  EXPECT_EQ(Held(area, kCardSecret.size()), "");
  b->DevClose(h);
}

}  // namespace
}  // namespace pcsctest

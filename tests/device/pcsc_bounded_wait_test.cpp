// A card or module that stops answering: its step is given up at the bound
// (pcsc_timeout_ms), and until the stuck call returns the steps on its
// reader fail, or find it, without a call reaching it, while the other
// readers work on.
#include "pcsc_backend_fixture.h"

#include <algorithm>
#include <iterator>

namespace pcsctest {
namespace {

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
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(b->RfTransceive(h, select.data(), static_cast<int32_t>(select.size()), response, &n),
            status::kTimedOut);
  EXPECT_GE(Clock::now() - start, kBound);
  EXPECT_EQ(n, 0);
  ASSERT_TRUE(fake_.AwaitStuckCalls(1));

  // Waiting, a step would have made a call to the card, and that call would be stuck too.
  const size_t reached = CallsTo(kCardReader);
  Bytes again, againSerial, answer;
  EXPECT_EQ(Activate(*b, h, &again, &againSerial), status::kOk);
  EXPECT_EQ(again, atr);
  EXPECT_EQ(againSerial, serial);
  EXPECT_EQ(Card(*b, h, Hex("00 B0 95 00 1E"), &answer), status::kTimedOut);
  EXPECT_NE(b->RfHaltCpu(h), status::kOk);
  EXPECT_EQ(CallsTo(kCardReader), reached) << "none of them reached the card";
  EXPECT_EQ(fake_.StuckCalls(), 1) << "none of them waited on it";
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
  ASSERT_TRUE(fake_.AwaitStuckCalls(1));

  h = b->DevOpen(100, 115200);
  ASSERT_GT(h, 0);
  const size_t reached = CallsTo(kModuleReader);
  EXPECT_EQ(Activate(*b, h), status::kOk);
  EXPECT_EQ(Card(*b, h, Hex("00 84 00 00 08"), &answer), status::kOk);
  Bytes again;
  EXPECT_EQ(ResetModule(*b, h, &again), status::kOk);
  EXPECT_EQ(again, moduleAtr);
  EXPECT_EQ(Module(*b, h, Hex("00 A4 00 00 02 10 01"), &answer), status::kTimedOut);
  EXPECT_EQ(CallsTo(kModuleReader), reached) << "nothing reached the module";
  EXPECT_EQ(fake_.StuckCalls(), 1) << "nothing waited on it";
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
  ASSERT_TRUE(fake_.AwaitStuckCalls(1));
  const size_t reached = CallsTo(kCardReader);
  EXPECT_EQ(Activate(*b, h), status::kTimedOut);
  EXPECT_EQ(CallsTo(kCardReader), reached) << "the second activation did not reach the card";
  EXPECT_EQ(fake_.StuckCalls(), 1) << "it did not wait again";
  b->DevClose(h);
  b.reset();
  ASSERT_NO_FATAL_FAILURE(EndStuckCalls());
}

}  // namespace
}  // namespace pcsctest

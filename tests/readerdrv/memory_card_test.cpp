// Memory cards: the driver's sector-key tables, authentication, the block and
// value operations, the beeper and the entry points that do nothing.
#include <array>
#include <functional>

#include "driver_fixture.h"

namespace drvtest {
namespace {

using Key = std::array<uint8_t, 6>;
// Two keys with no byte in common, so the bytes that reach the reader show which loadKey call they
// came from.
const Key kKeyA = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5};
const Key kKeyB = {0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5};
const std::vector<uint8_t> kNoKey(6, 0x00);

// Recorded bytes come back as a vector, so the array has to become one before the two can be
// compared inside a tuple.
std::vector<uint8_t> Bytes6(const Key& key) { return {key.begin(), key.end()}; }

class MemoryCardTest : public DriverTest {
 protected:
  // Authenticates and returns the (key type, block, key) the reader was given.
  std::tuple<int32_t, int32_t, std::vector<uint8_t>> Authenticate(int32_t keyMode, int32_t sector) {
    // Forgets the calls recorded so far, so that exactly one authentication can be demanded below.
    // Loaded keys survive this reset because the driver holds them, not the fake device, which is
    // why tests may load first and authenticate afterwards.
    FakeDevice_Reset();
    EXPECT_EQ(drv().authentication(0x31, keyMode, sector), 0);
    const auto calls = CallsOf(FakeOp::M1Authenticate);
    // ASSERT_EQ cannot be used here: it returns without a value, and this function returns a
    // tuple. The early return also keeps calls[0] from being read when nothing was recorded.
    if (calls.size() != 1) {
      ADD_FAILURE() << "expected one authentication";
      return {};
    }
    EXPECT_EQ(calls[0].args[0], 0x31);
    return {calls[0].args[1], calls[0].args[2], BytesOf(calls[0])};
  }
};

// The reader gets key type 0 for mode 0 and key type 1 for mode 4, and the block number is the
// sector times four: sector 3 gives block 12, sector 16 gives block 64.
TEST_F(MemoryCardTest, AuthenticationSendsTheKeyOfItsModesTable) {
  EXPECT_EQ(Authenticate(0, 3), std::make_tuple(0, 12, kNoKey)) << "no key loaded since loading";
  EXPECT_EQ(drv().loadKey(0, 0, 3, kKeyA.data()), 0);
  EXPECT_EQ(drv().loadKey(0, 4, 16, kKeyB.data()), 0);
  EXPECT_EQ(Authenticate(0, 3), std::make_tuple(0, 12, Bytes6(kKeyA)));
  EXPECT_EQ(Authenticate(4, 3), std::make_tuple(1, 12, kNoKey)) << "mode 0 keys are not seen by mode 4";
  EXPECT_EQ(Authenticate(4, 16), std::make_tuple(1, 64, Bytes6(kKeyB)));
  EXPECT_EQ(Authenticate(0, 16), std::make_tuple(0, 64, kNoKey)) << "mode 4 keys are not seen by mode 0";
  EXPECT_EQ(Authenticate(0, 0), std::make_tuple(0, 0, kNoKey));
}

// loadKey answers 0 for modes 1 and 2 although nothing is kept. Both tables are read back at
// sector 3 to show that the key landed in neither.
TEST_F(MemoryCardTest, KeysOfOtherModesAreNotStored) {
  EXPECT_EQ(drv().loadKey(0, 1, 3, kKeyA.data()), 0);
  EXPECT_EQ(drv().loadKey(0, 2, 3, kKeyA.data()), 0);
  EXPECT_TRUE(Calls().empty()) << "loading keys touches no device";
  EXPECT_EQ(Authenticate(0, 3), std::make_tuple(0, 12, kNoKey));
  EXPECT_EQ(Authenticate(4, 3), std::make_tuple(1, 12, kNoKey));
}

// The key is loaded before a handle exists and must still be there after an open and a close.
// Sector 5 is block 20.
TEST_F(MemoryCardTest, KeysOutliveOpeningAndClosingTheReader) {
  drv().loadKey(0, 0, 5, kKeyA.data());
  const int32_t handle = drv().init();
  drv().exit(handle);
  EXPECT_EQ(Authenticate(0, 5), std::make_tuple(0, 20, Bytes6(kKeyA)));
}

// The tables have slots for sectors 0 to 16; other sector numbers are refused
// and leave the tables as they were.
TEST_F(MemoryCardTest, SectorsOutsideTheTablesAreRefused) {
  // Fills the slots at the edges of the tables, so that a refused call that wrote into one of them
  // would show below. Slot 16 of mode 4 is left unloaded on purpose: the refused calls carry
  // kKeyB, which would turn up there.
  drv().loadKey(0, 0, 0, kKeyA.data());
  drv().loadKey(0, 0, 16, kKeyB.data());
  drv().loadKey(0, 4, 0, kKeyB.data());
  // 17 is the first number past the last slot and -1 the last one before the first. The lowest
  // int32_t is written as a subtraction because 2147483648 does not fit the type before the minus
  // sign is applied.
  for (int32_t sector : {-1, 17, 18, 64, 1000, -2147483647 - 1}) {
    SCOPED_TRACE(sector);
    FakeDevice_Reset();
    for (int32_t mode : {0, 4}) {
      // The two entry points refuse the same sector with different codes, and both do so before
      // the device is touched.
      EXPECT_EQ(drv().loadKey(0, mode, sector, kKeyB.data()), -200003);
      EXPECT_EQ(drv().authentication(1, mode, sector), -200007);
    }
    EXPECT_TRUE(Calls().empty());
  }
  EXPECT_EQ(Authenticate(0, 0), std::make_tuple(0, 0, Bytes6(kKeyA)));
  EXPECT_EQ(Authenticate(0, 16), std::make_tuple(0, 64, Bytes6(kKeyB)));
  EXPECT_EQ(Authenticate(4, 0), std::make_tuple(1, 0, Bytes6(kKeyB)));
  EXPECT_EQ(Authenticate(4, 16), std::make_tuple(1, 64, kNoKey));
}

// The sectors are all within the tables, so only the mode can be the cause of the failure. Mode 1
// and mode 2 fail here even though loadKey accepts them with 0.
TEST_F(MemoryCardTest, AuthenticationWithoutAKeyTableFails) {
  for (int32_t mode : {1, 2, 3, 5, -1}) {
    for (int32_t sector : {0, 1, 16}) {
      EXPECT_EQ(drv().authentication(1, mode, sector), -200007) << mode << "/" << sector;
    }
  }
  EXPECT_TRUE(Calls().empty());
}

// ---- Block and value operations ---------------------------------------------------------

struct ReportedOperation {
  const char* name;
  FakeOp op;
  // With handle 0x44 and block 9 (sector 9: the device's block 36; slot 2:
  // the device's slot 1).
  std::function<int32_t(const DriverApi&)> call;
  std::vector<int32_t> args;
  int32_t failureCode;
};

// Each operation's arguments reach the device, and the device's status
// gives the operation's code: 0 when its low half is 0, else the failure.
TEST_F(DriverTest, OperationsPassTheirArgumentsOnAndReportTheStatus) {
  static std::array<uint8_t, 16> data;
  static int32_t value;
  const ReportedOperation kOperations[] = {
      {"Reader_Authentication", FakeOp::M1Authenticate, [](const DriverApi& d) { return d.authentication(0x44, 0, 9); },
       {0x44, 0, 36}, -200007},
      {"Reader_RemoveCard", FakeOp::SamRelease, [](const DriverApi& d) { return d.removeCard(0x44, 2); }, {0x44, 1},
       -200025},
      {"Reader_ProHalt", FakeOp::RfHaltCpu, [](const DriverApi& d) { return d.proHalt(0x44); }, {0x44}, -200012},
      {"Reader_Read", FakeOp::M1Read, [](const DriverApi& d) { return d.read(0x44, 9, data.data()); }, {0x44, 9},
       -200008},
      {"Reader_Write", FakeOp::M1Write, [](const DriverApi& d) { return d.write(0x44, 9, data.data()); }, {0x44, 9},
       -200009},
      {"Reader_Halt", FakeOp::RfHalt, [](const DriverApi& d) { return d.halt(0x44); }, {0x44}, -200012},
      {"Reader_Initval", FakeOp::M1InitValue, [](const DriverApi& d) { return d.initval(0x44, 9, -100); },
       {0x44, 9, -100}, -200015},
      {"Reader_Readval", FakeOp::M1ReadValue, [](const DriverApi& d) { return d.readval(0x44, 9, &value); },
       {0x44, 9}, -200016},
      {"Reader_Increment", FakeOp::M1Increment, [](const DriverApi& d) { return d.increment(0x44, 9, 500); },
       {0x44, 9, 500}, -200017},
      {"Reader_Decrement", FakeOp::M1Decrement, [](const DriverApi& d) { return d.decrement(0x44, 9, 7); },
       {0x44, 9, 7}, -200018},
      {"Reader_Restore", FakeOp::M1Restore, [](const DriverApi& d) { return d.restore(0x44, 9); }, {0x44, 9},
       -200019},
      {"Reader_Transfer", FakeOp::M1Transfer, [](const DriverApi& d) { return d.transfer(0x44, 9); }, {0x44, 9},
       -200020},
  };
  for (const ReportedOperation& o : kOperations) {
    SCOPED_TRACE(o.name);
    const std::pair<int32_t, int32_t> kStatuses[] = {
        {0, 0}, {0x00010000, 0}, {0x7FFF0000, 0}, {1, o.failureCode}, {0x10, o.failureCode},
        {static_cast<int32_t>(0xFFFFFFFFu), o.failureCode}};
    for (const auto& [status, expected] : kStatuses) {
      FakeDevice_Reset();
      Script(o.op, Status(status));
      EXPECT_EQ(o.call(drv()), expected) << status;
      ASSERT_EQ(Ops(), std::vector<FakeOp>{o.op});
      EXPECT_EQ(ArgsOf(Calls()[0]), o.args);
    }
  }
}

TEST_F(DriverTest, BlockDataAndValuesTravelBetweenCardAndCaller) {
  std::array<uint8_t, 16> block = {};
  // Sixteen different bytes, so checking the first and the last is enough to notice a shifted or
  // shortened copy.
  Script(FakeOp::M1Read, Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  EXPECT_EQ(drv().read(1, 4, block.data()), 0);
  EXPECT_EQ(block[0], 1);
  EXPECT_EQ(block[15], 16);
  // Replaces what was just read, so the bytes seen in the write can only come from the caller's
  // buffer as it is now.
  block.fill(0x5A);
  EXPECT_EQ(drv().write(1, 4, block.data()), 0);
  EXPECT_EQ(BytesOf(CallsOf(FakeOp::M1Write).at(0)), std::vector<uint8_t>(16, 0x5A));
  FakeAnswer balance = Status(0);
  // A negative amount shows that the value keeps its sign on the way to the caller.
  balance.value = -12345;
  Script(FakeOp::M1ReadValue, balance);
  int32_t value = 0;
  EXPECT_EQ(drv().readval(1, 5, &value), 0);
  EXPECT_EQ(value, -12345);
}

// The reader gets the time unchanged and then a second time as (time + 10) modulo 256: 5 gives 15,
// 250 gives 260 and so 4, 246 gives 256 and so 0, and 511 gives 521 and so 9. The last argument is
// 1 in every case here.
TEST_F(DriverTest, BeepPassesTheTimeTwice) {
  const std::pair<int32_t, int32_t> kTimes[] = {{5, 15}, {250, 4}, {246, 0}, {0, 10}, {-1, 9}, {511, 9}};
  for (const auto& [time, second] : kTimes) {
    FakeDevice_Reset();
    Script(FakeOp::DevBeep, Status(1));
    EXPECT_EQ(drv().beep(0x66, time), 0) << "a failing beeper is not reported";
    EXPECT_EQ(ArgsOf(CallsOf(FakeOp::DevBeep).at(0)), (std::vector<int32_t>{0x66, time, second, 1}));
  }
}

TEST_F(DriverTest, EntryPointsWithNothingToDoSucceed) {
  // The same number is used for every parameter, the handle included, so these entry points
  // succeed whatever they are given and make no device call.
  for (int32_t v : {0, 1, -1, 10, 0x7FFFFFFF}) {
    EXPECT_EQ(drv().request(v, v, v), 0);
    EXPECT_EQ(drv().anticoll(v, v, v), 0);
    EXPECT_EQ(drv().select(v, v, v), 0);
    EXPECT_EQ(drv().reset(v, v), 0);
    EXPECT_EQ(drv().configCard(v, v), 0);
  }
  EXPECT_TRUE(Calls().empty());
}

}  // namespace
}  // namespace drvtest

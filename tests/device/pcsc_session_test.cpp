// The pcsc backend's session over time: the open without a service or a
// reader, what it keeps from one read to the next, the last close, a service
// restarted and a module taken out and put back between reads.
#include "pcsc_backend_fixture.h"

#include <map>
#include <string>
#include <vector>

namespace pcsctest {
namespace {

TEST_F(PcscBackendTest, OpenFailsAsTheRealOpenWithoutServiceOrReader) {
  auto b = Backend();
  fake_.serviceRunning = false;
  EXPECT_EQ(b->DevOpen(100, 115200), -1);
  fake_.serviceRunning = true;
  std::vector<FakeReader> readers = fake_.readers;
  fake_.readers.clear();
  EXPECT_EQ(b->DevOpen(100, 115200), -1);
  EXPECT_FALSE(b->HasOpenHandles());
  // The reader plugged in: the next open works on the context already made.
  fake_.readers = readers;
  int32_t h = b->DevOpen(100, 115200);
  EXPECT_GT(h, 0);
  EXPECT_EQ(fake_.Count("EstablishContext"), 2u) << "once without service, then once";
  EXPECT_EQ(fake_.OpenContexts(), 1);
  b->DevClose(h);
}

// What a session keeps from one read to the next, with the steps on the
// caller's thread and handed to the session's own.
TEST_F(PcscBackendTest, SessionKeptFromOneReadToTheNext) {
  const char* counted[] = {"EstablishContext", "ListReaders", "Connect Desk reader PICC", "Connect Desk reader SAM",
                           "Reconnect 1", "Disconnect 0", "Disconnect 1", "Disconnect 2", "ReleaseContext"};
  for (uint32_t bound : {0u, 3000u}) {
    SCOPED_TRACE(bound);
    fake_.calls.clear();
    {
      auto b = Backend(Settings("", "", bound));
      ASSERT_NO_FATAL_FAILURE(Read(*b));
      // The first read: a context, the readers chosen, each card connected
      // and reset (neither was left reset by this session).
      EXPECT_EQ(fake_.Count("EstablishContext"), 1u);
      EXPECT_EQ(fake_.Count("Reconnect 1"), 2u);
      std::map<std::string, size_t> first;
      for (const char* call : counted) first[call] = fake_.Count(call);
      for (int read = 0; read < 3; ++read) ASSERT_NO_FATAL_FAILURE(Read(*b));
      // Each later read: the list asked for, the card connected (it was let
      // go with a reset) and let go with a reset at its halt, the module
      // reset on its kept connection; no context, no module power-up.
      std::map<std::string, size_t> perRead = {{"ListReaders", 1}, {"Connect Desk reader PICC", 1},
                                               {"Reconnect 1", 1}, {"Disconnect 1", 1}};
      for (const char* call : counted) {
        SCOPED_TRACE(call);
        EXPECT_EQ(fake_.Count(call) - first[call], 3 * perRead[call]);
      }
      EXPECT_EQ(fake_.connected, 1) << "the module";
    }
    // The backend gone: the module let go, the context released.
    EXPECT_EQ(fake_.Count("Disconnect 0"), 1u);
    EXPECT_EQ(fake_.Count("ReleaseContext"), 1u);
    EXPECT_EQ(fake_.connected, 0);
  }
}

TEST_F(PcscBackendTest, CardStillConnectedAtTheLastCloseIsLetGoWithAReset) {
  auto b = Backend();
  int32_t h = b->DevOpen(100, 115200);
  ASSERT_EQ(Activate(*b, h), status::kOk);
  ASSERT_EQ(ResetModule(*b, h), status::kOk);
  int32_t second = b->DevOpen(100, 115200);
  EXPECT_EQ(b->DevClose(h), status::kOk);
  EXPECT_EQ(fake_.Count("Disconnect"), 0u) << "another handle is open";
  EXPECT_EQ(b->DevClose(second), status::kOk);
  EXPECT_EQ(fake_.CallsStartingWith("Disconnect"), std::vector<std::string>{"Disconnect 1"});
  EXPECT_EQ(fake_.connected, 1) << "the module stays connected";
}

TEST_F(PcscBackendTest, ServiceRestartedBetweenReadsCostsNoRead) {
  auto b = Backend();
  ASSERT_NO_FATAL_FAILURE(Read(*b));
  fake_.RestartService();
  ASSERT_NO_FATAL_FAILURE(Read(*b));
  EXPECT_EQ(fake_.Count("EstablishContext"), 2u);
  EXPECT_EQ(fake_.Count("Connect Desk reader SAM"), 2u) << "the module connected on the new context";
  // A service that stays away fails the open as the real one does, until it is back.
  fake_.serviceRunning = false;
  EXPECT_EQ(b->DevOpen(100, 115200), -1);
  fake_.serviceRunning = true;
  fake_.RestartService();
  ASSERT_NO_FATAL_FAILURE(Read(*b));
}

TEST_F(PcscBackendTest, ModuleTakenOutAndPutBackBetweenReadsIsConnectedAnew) {
  auto b = Backend();
  ASSERT_NO_FATAL_FAILURE(Read(*b));
  ++fake_.readers[1].insertion;
  ASSERT_NO_FATAL_FAILURE(Read(*b));
  EXPECT_EQ(fake_.Count("Connect Desk reader SAM"), 2u);
}

}  // namespace
}  // namespace pcsctest

// cardread for scripts and kiosks: --wait reads the card laid on within its
// time, --watch prints one JSON line per card laid on until it is asked to
// stop, and then exits 0. Cards are laid on by putting another simulator
// profile in place.
#include <signal.h>

#include <sstream>
#include <thread>

#include "child_process.h"
#include "service_fixture.h"

namespace {

using carddtest::SampleProfile;
using carddtest::WriteReaderConfiguration;
using namespace std::chrono_literals;

std::string Cardread() { return (testsupport::ProgramDirectory() / "cardread").string(); }

const std::string kOpenCardLine =
    R"({"card_number":"31000000000087654321","holder_name":"李明","identity_number":"310104197603150037",)"
    R"("identity_type":"00","sex":"1","contact_card_number":"A10387265"})" "\n";
const std::string kSocialSecurityCardLine =
    R"({"card_number":"310000D1560000050000000000024681","holder_name":"欧阳建国",)"
    R"("identity_number":"31011019620918441X","identity_type":"00","sex":"1","contact_card_number":"S31246810"})" "\n";

// cardread's card library traces its calls into file (for as long as this lives).
class Traced {
 public:
  explicit Traced(const std::string& file) : level_("CARD_TRACE", "calls"), file_("CARD_TRACE_FILE", file) {}

 private:
  testsupport::ScopedEnvironment level_, file_;
};

// The searches for a card the trace shows: those that found one, or those that found none.
int Searches(const std::string& trace, bool found) {
  std::istringstream lines(carddtest::ReadFile(trace));
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Reader_SearchCard(") == std::string::npos) continue;
    if (line.find(found ? ") = 0 (" : ") = -200006 (") != std::string::npos) ++count;
  }
  return count;
}

// Waits until the trace shows count searches of that outcome, however slow
// the machine; a cardread that never makes them leaves the test to CTest's
// timeout.
bool AwaitSearches(const std::string& trace, bool found, int count) {
  while (Searches(trace, found) < count) std::this_thread::sleep_for(20ms);
  return true;
}

// Waits until the file holds text; what it holds then.
std::string AwaitOutput(const std::string& file, const std::string& text) {
  std::string out;
  for (int i = 0; i < 500 && (out = carddtest::ReadFile(file)).find(text) == std::string::npos; ++i)
    std::this_thread::sleep_for(20ms);
  return out;
}

TEST(CardreadWait, ReadsTheCardLaidOnWithinItsTime) {
  testsupport::ScratchDirectory scratch;
  WriteReaderConfiguration(scratch.path(), SampleProfile("empty-field.json"));
  const std::string out = (scratch.path() / "out.txt").string();
  const std::string trace = (scratch.path() / "trace.txt").string();
  Traced traced(trace);
  carddtest::ChildProcess cardread({Cardread(), "--wait", "30", "--json"}, out, "/dev/null");
  ASSERT_TRUE(AwaitSearches(trace, false, 1)) << "the empty field read first";
  WriteReaderConfiguration(scratch.path(), SampleProfile("city-card-open.json"));
  EXPECT_EQ(cardread.Wait(20s), 0);
  EXPECT_EQ(carddtest::ReadFile(out), kOpenCardLine);
}

class CardreadWatch : public ::testing::TestWithParam<int> {};

TEST_P(CardreadWatch, PrintsOneLinePerCardLaidOnUntilAskedToStop) {
  testsupport::ScratchDirectory scratch;
  WriteReaderConfiguration(scratch.path(), SampleProfile("empty-field.json"));
  const std::string out = (scratch.path() / "out.txt").string();
  const std::string err = (scratch.path() / "err.txt").string();
  const std::string trace = (scratch.path() / "trace.txt").string();
  Traced traced(trace);
  carddtest::ChildProcess cardread({Cardread(), "--watch"}, out, err);
  ASSERT_TRUE(AwaitSearches(trace, false, 1)) << "the empty field read first";
  WriteReaderConfiguration(scratch.path(), SampleProfile("city-card-open.json"));
  EXPECT_EQ(AwaitOutput(out, kOpenCardLine), kOpenCardLine);
  // Taken away (an empty field read), then another card laid on.
  const int empty = Searches(trace, false);
  WriteReaderConfiguration(scratch.path(), SampleProfile("empty-field.json"));
  ASSERT_TRUE(AwaitSearches(trace, false, empty + 1)) << "the field read empty";
  WriteReaderConfiguration(scratch.path(), SampleProfile("social-security-card.json"));
  EXPECT_EQ(AwaitOutput(out, kSocialSecurityCardLine), kOpenCardLine + kSocialSecurityCardLine);
  // The card that stays is read again, and not printed again.
  const int found = Searches(trace, true);
  ASSERT_TRUE(AwaitSearches(trace, true, found + 1)) << "the card read again";
  cardread.Signal(GetParam());
  EXPECT_EQ(cardread.Wait(10s), 0) << carddtest::ReadFile(err);
  EXPECT_EQ(carddtest::ReadFile(out), kOpenCardLine + kSocialSecurityCardLine);
  EXPECT_EQ(carddtest::ReadFile(err), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, CardreadWatch, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

}  // namespace

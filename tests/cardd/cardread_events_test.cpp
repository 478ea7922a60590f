// cardread for scripts and kiosks: --wait reads the card laid on within its
// time, --watch prints one JSON line per card laid on until it is asked to
// stop, and then exits 0. Cards are laid on by putting another simulator
// profile in place.
#include <signal.h>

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
  carddtest::ChildProcess cardread({Cardread(), "--wait", "30", "--json"}, out, "/dev/null");
  std::this_thread::sleep_for(600ms);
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
  carddtest::ChildProcess cardread({Cardread(), "--watch"}, out, err);
  std::this_thread::sleep_for(600ms);
  WriteReaderConfiguration(scratch.path(), SampleProfile("city-card-open.json"));
  EXPECT_EQ(AwaitOutput(out, kOpenCardLine), kOpenCardLine);
  // Taken away, then another card laid on.
  WriteReaderConfiguration(scratch.path(), SampleProfile("empty-field.json"));
  std::this_thread::sleep_for(600ms);
  WriteReaderConfiguration(scratch.path(), SampleProfile("social-security-card.json"));
  EXPECT_EQ(AwaitOutput(out, kSocialSecurityCardLine), kOpenCardLine + kSocialSecurityCardLine);
  // The card that stays is not printed again.
  std::this_thread::sleep_for(600ms);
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

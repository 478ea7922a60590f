// The service as its users start it: `cardd --config FILE` in the foreground,
// a log line when it listens and one per request, a clean stop on SIGTERM, and
// a configuration mistake named before anything listens.
#include <signal.h>

#include <regex>
#include <thread>

#include "child_process.h"
#include "service_fixture.h"

namespace {

using namespace std::chrono_literals;

// Builds the path of the program from the folder the test itself runs in.
std::string Cardd() { return (testsupport::ProgramDirectory() / "cardd").string(); }

TEST(CarddProgram, ServesFromItsConfigurationFileAndStopsOnSigterm) {
  testsupport::ScratchDirectory scratch;
  testsupport::ScopedEnvironment profile("CARD_SIM_PROFILE", carddtest::SampleProfile("city-card-open.json"));
  scratch.WriteLocal("CardReader_QK.INI", "[dllname_config]\ndllname=libreaderdrv.so\n");
  // Port 0 lets the system pick a free port, so the number is known only from the log line read
  // below.
  scratch.WriteLocal("service.ini", "[cardd_config]\nport=0\nallowed_origins=https://counter.example.gov.cn\n");
  const std::string log = (scratch.path() / "cardd.log").string();
  carddtest::ChildProcess cardd({Cardd(), "--config", "service.ini"}, "/dev/null", log);
  ASSERT_TRUE(cardd.started());

  std::smatch found;
  std::string text;
  const std::regex listening("listening on http://127\\.0\\.0\\.1:([0-9]+) for https://counter\\.example\\.gov\\.cn");
  // Looks up to 500 times, 20 ms apart, so the program has about 10 s to come up.
  for (int i = 0; i < 500 && !std::regex_search(text, found, listening); ++i) {
    std::this_thread::sleep_for(20ms);
    text = carddtest::ReadFile(log);
  }
  // Searches once more, since the loop can end just after a read it has not examined. The match
  // keeps iterators into text, so text must stay unchanged until the port is taken from found.
  ASSERT_TRUE(std::regex_search(text, found, listening)) << text;
  const auto port = static_cast<uint16_t>(std::stoi(found[1]));

  const auto reply = carddtest::Exchange(
      port, carddtest::Request("POST", "/v1/card", port, "https://counter.example.gov.cn"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.find("\"holder_name\":\"李明\""), std::string::npos);

  cardd.Signal(SIGTERM);
  EXPECT_EQ(cardd.Wait(10s), 0);
  // Read again after the exit, so that the request's line and the closing line are both in the
  // file.
  text = carddtest::ReadFile(log);
  EXPECT_NE(text.find("origin=https://counter.example.gov.cn POST /v1/card status=200 code=0"), std::string::npos)
      << text;
  EXPECT_NE(text.find("cardd stopped"), std::string::npos);
  // The holder's name went out in the reply above but must not reach the log.
  EXPECT_EQ(text.find("李明"), std::string::npos);
}

TEST(CarddProgram, ConfigurationMistakeStopsItWithTheKeyNamed) {
  testsupport::ScratchDirectory scratch;
  // The slash after the host is the mistake: an origin is scheme, host and port, without a path.
  scratch.WriteLocal("service.ini", "[cardd_config]\nallowed_origins=https://counter.example.gov.cn/\n");
  const std::string log = (scratch.path() / "cardd.log").string();
  carddtest::ChildProcess cardd({Cardd(), "--config", "service.ini"}, "/dev/null", log);
  EXPECT_EQ(cardd.Wait(10s), 1);
  EXPECT_NE(carddtest::ReadFile(log).find("cardd_config.allowed_origins"), std::string::npos);
}

}  // namespace

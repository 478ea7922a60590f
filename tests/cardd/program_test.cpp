// The service as its users start it: `cardd --config FILE` in the foreground,
// a log line when it listens and one per request, a clean stop on SIGTERM, and
// a configuration mistake named before anything listens. Out of descriptors,
// it waits for them without spinning and serves again once they are back.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <boost/asio.hpp>
#include <filesystem>
#include <fstream>
#include <list>
#include <regex>
#include <sstream>
#include <thread>

#include "child_process.h"
#include "service_fixture.h"

namespace {

using namespace std::chrono_literals;

// Builds the path of the program from the folder the test itself runs in.
std::string Cardd() { return (testsupport::ProgramDirectory() / "cardd").string(); }

// Polls the file until the pattern appears, however slow the machine (a
// service that never writes it leaves the test to CTest's timeout); the text
// read then.
std::string AwaitInFile(const std::string& path, const std::regex& pattern, std::smatch* found) {
  for (;;) {
    std::string text = carddtest::ReadFile(path);
    if (std::regex_search(text, *found, pattern)) return text;
    std::this_thread::sleep_for(20ms);
  }
}

// Processor time the process has used, user and system, in clock ticks.
long CpuTicks(pid_t pid) {
  std::istringstream stat(carddtest::ReadFile("/proc/" + std::to_string(pid) + "/stat"));
  std::string field;
  // The name (field 2) may hold blanks: skip past its closing parenthesis.
  std::getline(stat, field, ')');
  long ticks = 0;
  for (int i = 3; i <= 15 && stat >> field; ++i) {
    if (i >= 14) ticks += std::stol(field);
  }
  return ticks;
}

size_t OpenDescriptors(pid_t pid) {
  const auto folder = "/proc/" + std::to_string(pid) + "/fd";
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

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

TEST(CarddProgram, ServiceModeIsRefusedOnLinuxWithTheWayToRunIt) {
  testsupport::ScratchDirectory scratch;
  const std::string log = (scratch.path() / "cardd.log").string();
  carddtest::ChildProcess cardd({Cardd(), "--service"}, "/dev/null", log);
  EXPECT_EQ(cardd.Wait(10s), 2);
  EXPECT_NE(carddtest::ReadFile(log).find("on Linux run cardd in the foreground"), std::string::npos)
      << carddtest::ReadFile(log);
}

TEST(CarddProgram, OutOfDescriptorsItWaitsWithoutSpinningAndServesOnceTheyAreBack) {
  testsupport::ScratchDirectory scratch;
  testsupport::ScopedEnvironment profile("CARD_SIM_PROFILE", carddtest::SampleProfile("city-card-open.json"));
  scratch.WriteLocal("CardReader_QK.INI", "[dllname_config]\ndllname=libreaderdrv.so\n[cardd_config]\nport=0\n");
  const std::string log = (scratch.path() / "cardd.log").string();
  carddtest::ChildProcess cardd({Cardd()}, "/dev/null", log);
  ASSERT_TRUE(cardd.started());
  std::smatch found;
  std::string text = AwaitInFile(log, std::regex("listening on http://127\\.0\\.0\\.1:([0-9]+)"), &found);
  ASSERT_FALSE(found.empty()) << text;
  const auto port = static_cast<uint16_t>(std::stoi(found[1]));

  // One request first: the sanitizers' first look at a type takes a descriptor
  // of their own, which would not be there.
  EXPECT_EQ(carddtest::Exchange(port, carddtest::Request("GET", "/v1/health", port)).status, 200);
  // Room for three more descriptors: the fourth connection cannot be accepted.
  const rlimit low{OpenDescriptors(cardd.pid()) + 3, OpenDescriptors(cardd.pid()) + 3};
  ASSERT_EQ(prlimit(cardd.pid(), RLIMIT_NOFILE, &low, nullptr), 0) << std::strerror(errno);
  boost::asio::io_context io;
  std::list<boost::asio::ip::tcp::socket> clients;
  const std::regex failing("cannot accept a connection \\(([^)]*)\\)");
  for (int i = 0; i < 8; ++i) {
    clients.emplace_back(io);
    clients.back().connect({boost::asio::ip::make_address_v4("127.0.0.1"), port});
  }
  text = AwaitInFile(log, failing, &found);
  ASSERT_FALSE(found.empty()) << text;
  EXPECT_NE(found[1].str().find("Too many open files"), std::string::npos) << text;

  // A spinning accept takes a whole processor: 100 ticks a second.
  const long before = CpuTicks(cardd.pid());
  std::this_thread::sleep_for(2s);
  EXPECT_LT(CpuTicks(cardd.pid()) - before, 20) << "processor ticks in 2 s of failing accepts";
  text = carddtest::ReadFile(log);
  size_t failures = 0;
  for (size_t at = text.find("cannot accept"); at != std::string::npos; at = text.find("cannot accept", at + 1)) ++failures;
  EXPECT_EQ(failures, 1u) << "the failure is logged once:\n" << text;

  clients.clear();
  const auto reply = carddtest::Exchange(port, carddtest::Request("GET", "/v1/health", port));
  EXPECT_EQ(reply.status, 200);
  text = AwaitInFile(log, std::regex("accepting again after ([0-9]+) failed accepts \\(Too many open files\\)"), &found);
  EXPECT_FALSE(found.empty()) << text;
  cardd.Signal(SIGTERM);
  EXPECT_EQ(cardd.Wait(10s), 0);
}

}  // namespace

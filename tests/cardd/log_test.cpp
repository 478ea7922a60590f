// The service's log: a sink that stops (a console held, a disk gone slow)
// never holds an answer, and the lines it could not take are counted; the
// service's log file stays within its bound.
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>

#include "log_file.h"
#include "service_fixture.h"

namespace {

using carddtest::CardService;
using carddtest::Exchange;
using carddtest::Request;

TEST(RequestLogQueue, HeldSinkDelaysNoAnswerAndTheDroppedLinesAreCounted) {
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  CardService::Options options;
  options.logQueue = 4;
  options.beforeLogLine = [gate] { gate.wait(); };
  CardService service(carddtest::SampleProfile("city-card-open.json"), options);

  // The writer holds the first line at the gate; four more fill the queue.
  constexpr int kRequests = 12;
  for (int i = 0; i < kRequests; ++i) {
    EXPECT_EQ(Exchange(service.port(), Request("GET", "/v1/health", service.port())).status, 200) << "request " << i;
  }
  open.set_value();

  const std::string dropped = service.FindLogLine({"lines dropped"});
  std::smatch count;
  ASSERT_TRUE(std::regex_search(dropped, count, std::regex(" ([0-9]+) lines dropped$"))) << dropped;
  size_t healthLines = 0;
  for (const std::string& line : service.LogLines()) healthLines += line.find("GET /v1/health") != std::string::npos;
  // Every request is either written or counted.
  EXPECT_EQ(healthLines + std::stoul(count[1]), static_cast<size_t>(kRequests)) << dropped;
  EXPECT_GT(std::stoul(count[1]), 0u);
}

TEST(LogFile, RotatesPastItsBoundKeepingOneOlderFile) {
  testsupport::ScratchDirectory scratch;
  const std::string path = (scratch.path() / "logs" / "cardd.log").string();  // the folder is made
  const std::string line(99, 'x');                                               // 101 bytes with CR LF
  {
    cardd::LogFile file(path, 1000);
    std::string error;
    ASSERT_TRUE(file.Open(&error)) << error;
    for (int i = 0; i < 25; ++i) file.Write(line + (i == 24 ? "!" : ""));
  }
  namespace fs = std::filesystem;
  EXPECT_LE(fs::file_size(path), 1000u);
  EXPECT_LE(fs::file_size(path + ".1"), 1000u);
  EXPECT_GE(fs::file_size(path + ".1"), 900u);
  EXPECT_FALSE(fs::exists(path + ".2"));
  // Nine lines a file: lines 18 to 24 in the newest, the last one last, whole.
  std::ifstream in(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text.size(), 7 * 101u + 1);
  EXPECT_EQ(text.substr(text.size() - 3), "!\r\n");

  // Reopened, it carries on from its size.
  cardd::LogFile again(path, 1000);
  std::string error;
  ASSERT_TRUE(again.Open(&error)) << error;
  again.Write(line);
  EXPECT_EQ(fs::file_size(path), 8 * 101u + 1);
}

TEST(LogFile, FolderThatCannotBeMadeIsNamed) {
  testsupport::ScratchDirectory scratch;
  scratch.WriteLocal("taken", "a file where the folder would be");
  cardd::LogFile file((scratch.path() / "taken" / "cardd.log").string());
  std::string error;
  EXPECT_FALSE(file.Open(&error));
  EXPECT_NE(error.find("taken"), std::string::npos) << error;
}

}  // namespace

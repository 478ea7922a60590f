// The card service in the test process, listening on a free loopback port over
// the real card library, driver, device stand-in and simulator; and a small
// HTTP client that sends exactly the bytes a test gives it.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "card_answers.h"
#include "card_calls.h"
#include "card_library.h"
#include "card_worker.h"
#include "environment.h"
#include "http_server.h"
#include "request_handler.h"
#include "request_log.h"
#include "test_support.h"

namespace carddtest {

struct HttpReply {
  int status = 0;  // 0: no answer came
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  bool has(const std::string& lowerName) const { return headers.count(lowerName) != 0; }
  std::string header(const std::string& lowerName) const { return has(lowerName) ? headers.at(lowerName) : ""; }
};

// Sends bytes to 127.0.0.1:port, reads until the server closes the connection
// or the time runs out, and parses the first answer. Bytes that end before the
// request does make a slow client: the connection stays open, unfinished.
HttpReply Exchange(uint16_t port, const std::string& bytes, std::chrono::milliseconds timeout = std::chrono::seconds(10));

// The first answer among the bytes received.
HttpReply ParseReply(const std::string& raw);

// A request as a browser's fetch sends it; origin "" sends none.
std::string Request(const std::string& method, const std::string& path, uint16_t port, const std::string& origin = "",
                    const std::string& body = "", const std::string& host = "");

std::string SampleProfile(const std::string& name);

// Writes folder/CardReader_QK.INI naming the driver and the simulator profile,
// aside first and then renamed into place, so that a read never sees half a
// file. Putting another profile in place lays another card on the reader (or
// takes it away) for the next read that opens the reader.
void WriteReaderConfiguration(const std::filesystem::path& folder, const std::string& profilePath);

class CardService {
 public:
  struct Options {
    std::vector<std::string> origins;
    std::chrono::milliseconds busyWait{3000};
    cardd::HttpLimits limits;
    cardd::CardWorker::Limits workerLimits;
    const common::CardCalls* calls = nullptr;  // default: the card library
    // Runs on the log's writer thread before each line is kept: a test's gate.
    std::function<void()> beforeLogLine;
    size_t logQueue = cardd::RequestLog::kQueuedLines;
  };

  // Loads the card library over the given simulator profile and starts serving.
  CardService(const std::string& profilePath, const Options& options);
  ~CardService();

  uint16_t port() const { return server_->port(); }
  // The card library's own entry points (the service may be calling others).
  const common::CardCalls& libraryCalls() const { return library_->calls(); }
  // Puts the reader of another profile in place (WriteReaderConfiguration).
  void UseProfile(const std::string& profilePath) const { WriteReaderConfiguration(scratch_.path(), profilePath); }
  std::vector<std::string> LogLines() const;
  // The first log line that contains every one of the texts; the line is
  // written once the answer has gone out, so it is waited for a moment.
  std::string FindLogLine(const std::vector<std::string>& texts) const;

 private:
  testsupport::ScratchDirectory scratch_;
  std::unique_ptr<common::CardLibrary> library_;
  std::unique_ptr<cardd::CardAnswers> answers_;
  std::unique_ptr<cardd::CardWorker> worker_;
  std::unique_ptr<cardd::RequestHandler> handler_;
  mutable std::mutex logMutex_;
  std::vector<std::string> logLines_;
  std::unique_ptr<cardd::RequestLog> log_;
  std::unique_ptr<cardd::HttpServer> server_;
};

}  // namespace carddtest

#include "serve.h"

#include <chrono>
#include <vector>

#include "card_answers.h"
#include "card_library.h"
#include "card_worker.h"
#include "exit_codes.h"
#include "http_server.h"
#include "load_failure_hint.h"
#include "request_handler.h"
#include "request_log.h"
#include "service_config.h"
#include "stop_request.h"

namespace cardd {
namespace {

std::string Joined(const std::vector<std::string>& origins) {
  std::string text;
  for (const auto& origin : origins) text += (text.empty() ? "" : " ") + origin;
  return text;
}

int Fail(RequestLog& log, int code, const std::string& line, std::string* failure) {
  log.Note(line);
  *failure = line;
  return code;
}

}  // namespace

int Serve(const std::string& configPath, RequestLog& log, const std::function<void(const std::string&)>& listening,
          std::string* failure) {
  ServiceConfig config;
  std::string error;
  if (!LoadServiceConfig(configPath, &config, &error)) return Fail(log, kExitConfiguration, "cardd: " + error, failure);
  const common::CardLibrary library;
  if (!library.loaded()) {
    log.Note(common::LibraryNotLoaded("cardd"));
    return Fail(log, kExitCardLibrary, common::LoadFailureHint("cardd", common::FindDriverConfiguration()), failure);
  }
  const CardAnswers answers(library.calls());
  CardWorker worker(library.calls(), CardWorker::Limits{});
  RequestHandler::Settings settings;
  settings.busyWait = std::chrono::milliseconds(config.busyWaitMs);
  RequestHandler handler(answers, OriginAllowlist(config.allowedOrigins), config.port, settings);
  HttpLimits limits;
  limits.requestTime = std::chrono::milliseconds(config.requestTimeoutMs);
  HttpServer server(handler, worker, log, limits);
  if (!server.Start(config.port, &error)) return Fail(log, kExitListen, "cardd: " + error, failure);
  const std::string line =
      "cardd " CARDD_VERSION " listening on http://127.0.0.1:" + std::to_string(server.port()) + " for " +
      (config.allowedOrigins.empty() ? std::string("no web origin (none is allowed yet)") : Joined(config.allowedOrigins));
  log.Note(line);
  listening(line);
  while (!plat::WaitForStopRequest(std::chrono::hours(1))) {
  }
  server.Stop();
  log.Note("cardd stopped");
  return kExitStopped;
}

}  // namespace cardd

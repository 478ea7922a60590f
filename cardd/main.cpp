// The loopback card service: web pages of the configured origins read the
// citizen card through the card library with one fetch.
//   cardd [--config FILE]
// Runs in the foreground, one log line per request on the standard error
// stream, until interrupted (Ctrl+C, SIGTERM).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "card_answers.h"
#include "card_library.h"
#include "card_worker.h"
#include "config_file.h"
#include "http_server.h"
#include "library_names.h"
#include "request_handler.h"
#include "request_log.h"
#include "service_config.h"

namespace {

// Prints the same text for --help and for a wrong command line; handing status back lets main
// print and end in one statement.
int Usage(FILE* out, int status) {
  std::fprintf(out,
               "usage: cardd [--config FILE]\n"
               "Serves the card on http://127.0.0.1:<port>/v1/card to the web origins listed in\n"
               "section [%s] of FILE (default: .\\%s, else the one in the Windows directory).\n",
               cardd::kConfigSection, common::kConfigFileBaseName);
  return status;
}

// The blank goes in front of an origin once text holds something, so none leads or trails; an
// empty list gives an empty string.
std::string Joined(const std::vector<std::string>& origins) {
  std::string text;
  for (const auto& origin : origins) text += (text.empty() ? "" : " ") + origin;
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::string configPath;
  for (int i = 1; i < argc; ++i) {
    // The ++i takes the file name and skips it as an option. A --config with nothing after it
    // falls through to the usage text and status 2; given twice, the last one wins.
    if (std::strcmp(argv[i], "--config") == 0 && i + 1 < argc) {
      configPath = argv[++i];
    } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      return Usage(stdout, 0);
    } else if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("cardd %s\n", CARDD_VERSION);
      return 0;
    } else {
      return Usage(stderr, 2);
    }
  }

  cardd::ServiceConfig config;
  std::string error;
  if (!cardd::LoadServiceConfig(configPath, &config, &error)) {
    std::fprintf(stderr, "cardd: %s\n", error.c_str());
    return 1;
  }
  // Locals are destroyed in reverse order, so the library outlives the answers and the worker
  // built on its calls, and these outlive the server that uses them. Keep the declarations in this
  // order.
  const common::CardLibrary library;
  if (!library.loaded()) {
    std::fprintf(stderr, "cardd: %s could not be loaded (is its driver named in .\\%s?)\n",
                 plat::CardLibraryFileName(), common::kConfigFileBaseName);
    return 1;
  }

  // The log calls this sink with its mutex held, so lines from different threads do not mix.
  cardd::RequestLog log([](const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  });
  const cardd::CardAnswers answers(library.calls());
  cardd::CardWorker worker(library.calls(), cardd::CardWorker::Limits{});
  cardd::RequestHandler::Settings settings;
  settings.busyWait = std::chrono::milliseconds(config.busyWaitMs);
  cardd::RequestHandler handler(answers, cardd::OriginAllowlist(config.allowedOrigins), config.port, settings);
  cardd::HttpLimits limits;
  limits.requestTime = std::chrono::milliseconds(config.requestTimeoutMs);
  cardd::HttpServer server(handler, worker, log, limits);
  if (!server.Start(config.port, &error)) {
    std::fprintf(stderr, "cardd: %s\n", error.c_str());
    return 1;
  }
  // The port is asked of the server, since a configured port of 0 leaves the choice to the system.
  log.Note("cardd " CARDD_VERSION " listening on http://127.0.0.1:" + std::to_string(server.port()) + " for " +
           (config.allowedOrigins.empty() ? std::string("no web origin (none is allowed yet)") : Joined(config.allowedOrigins)));
  // Holds the main thread until a stop signal; the server is then stopped while all it refers to
  // still exists.
  server.WaitForStopSignal();
  server.Stop();
  log.Note("cardd stopped");
  return 0;
}

// Benchmark of the card service: a card read through HTTP on the loopback
// address (one client on a kept-alive connection, as a page's fetches are)
// against the same read called in process, in the same run, over the same
// simulated card. Goal: the service adds under 100 µs per read.
// Also the throughput of four clients at once (reads pass one at a time).
// Run from anywhere: it works in a temporary folder with its own configuration file.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "card_endpoints.h"
#include "card_library.h"
#include "http_server.h"
#include "library_names.h"
#include "request_handler.h"
#include "request_log.h"

namespace {

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

constexpr int kWarmUp = 100;
constexpr int kReadsPerRound = 300;
constexpr int kRounds = 7;
constexpr int kClients = 4;
constexpr const char* kOrigin = "https://counter.example.gov.cn";

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

class Client {
 public:
  explicit Client(uint16_t port) : socket_(io_) {
    socket_.connect({asio::ip::make_address_v4("127.0.0.1"), port});
    request_ = http::request<http::string_body>(http::verb::post, "/v1/card", 11);
    request_.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    request_.set(http::field::origin, kOrigin);
    request_.prepare_payload();
  }
  bool Read() {
    http::write(socket_, request_);
    http::response<http::string_body> response;
    http::read(socket_, buffer_, response);
    return response.result_int() == 200 && response.body().find("\"code\":0") != std::string::npos;
  }

 private:
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
};

template <typename Read>
std::vector<double> TimeEachRead(Read read, int count) {
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    if (!read()) {
      std::fprintf(stderr, "cardd_bench: a read failed\n");
      std::exit(1);
    }
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return micros;
}

void Profile(const fs::path& bin, const std::string& name) {
  setenv("CARD_SIM_PROFILE", (bin / "profiles" / name).c_str(), 1);
  const common::CardLibrary library;
  if (!library.loaded()) {
    std::fprintf(stderr, "cardd_bench: %s could not be loaded\n", plat::CardLibraryFileName());
    std::exit(1);
  }
  cardd::CardEndpoints endpoints(library.calls(), std::chrono::seconds(30));
  cardd::RequestHandler handler(endpoints, cardd::OriginAllowlist({kOrigin}), 0);
  // The log line is made as in the service, then dropped (not written to a terminal).
  size_t logged = 0;
  cardd::RequestLog log([&logged](const std::string& line) { logged += line.size(); });
  cardd::HttpServer server(handler, log, cardd::HttpLimits{});
  std::string error;
  if (!server.Start(0, &error)) {
    std::fprintf(stderr, "cardd_bench: %s\n", error.c_str());
    std::exit(1);
  }

  char line[cardd::kHolderLineSize];
  auto direct = [&] { return library.calls().readCardInfo(line) == 0; };
  Client client(server.port());
  auto viaService = [&] { return client.Read(); };
  TimeEachRead(direct, kWarmUp);
  TimeEachRead(viaService, kWarmUp);

  std::vector<double> directMedians, serviceMedians, serviceAll;
  for (int round = 0; round < kRounds; ++round) {
    directMedians.push_back(Median(TimeEachRead(direct, kReadsPerRound)));
    auto service = TimeEachRead(viaService, kReadsPerRound);
    serviceMedians.push_back(Median(service));
    serviceAll.insert(serviceAll.end(), service.begin(), service.end());
  }
  const double inProcess = Median(directMedians);
  const double throughService = Median(serviceMedians);

  // Several clients at once.
  std::vector<std::thread> threads;
  const auto start = Clock::now();
  for (int c = 0; c < kClients; ++c) {
    threads.emplace_back([&] {
      Client own(server.port());
      TimeEachRead([&] { return own.Read(); }, kReadsPerRound);
    });
  }
  for (auto& thread : threads) thread.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %.0f | %.0f |\n", name.c_str(), inProcess, throughService,
              throughService - inProcess, Percentile(serviceAll, 0.99), 1e6 / throughService,
              kClients * kReadsPerRound / seconds);
  server.Stop();
}

}  // namespace

int main() {
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path work = fs::temp_directory_path() / ("cardd-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  std::ofstream(work / "CardReader_QK.INI") << "[dllname_config]\ndllname=libreaderdrv.so\n";
  fs::current_path(work);

  std::printf("microseconds per read, medians of %d rounds of %d reads; requests per second\n\n", kRounds,
              kReadsPerRound);
  std::printf("| profile | in process | through the service | added by the service | service p99 | "
              "requests/s, 1 client | requests/s, %d clients |\n|---|---|---|---|---|---|---|\n",
              kClients);
  for (const char* profile : {"city-card-open.json", "city-card-protected.json", "social-security-card.json"}) {
    Profile(bin, profile);
  }
  fs::current_path(bin);
  fs::remove_all(work);
  return 0;
}

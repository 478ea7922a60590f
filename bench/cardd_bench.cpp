// Benchmark of the card service, in one run:
//   - the latency a read through HTTP on the loopback address adds to the
//     same read called in process (over the same simulated card, measured in
//     the same rounds), p50 and p99, for 1 client and for 4 clients at once
//     (each on a kept-alive connection, as a page's fetches are; the reads
//     pass one at a time through the card worker). Goal: added p50 <= 50 us.
//     Also the added p50 of reads 20 ms apart, as a counter's page makes
//     them: the service's threads are asleep when each comes.
//   - /v1/health while six reads wait on a slow card (1.5 s a read): its p99
//     (goal: 50 ms), and when the six reads were answered, against
//     busy_wait_ms + 100 ms for a "busy" and busy_wait_ms plus one read for a
//     card.
// Run from anywhere: it works in a temporary folder with its own configuration file.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "card_answers.h"
#include "card_library.h"
#include "card_worker.h"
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
using namespace std::chrono_literals;

constexpr int kWarmUp = 100;
constexpr int kReadsPerRound = 300;
constexpr int kRounds = 7;
constexpr int kClients = 4;
constexpr int kSpacedReads = 100;
constexpr auto kSpacing = std::chrono::milliseconds(20);
constexpr const char* kOrigin = "https://counter.example.gov.cn";
// The slow card: the open sample card, its three commands answered after 500 ms each.
constexpr int kSlowCardAnswerMs = 500;
constexpr int kSlowReaders = 6;
constexpr std::chrono::milliseconds kBusyWait{3000};

double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "cardd_bench: %s\n", why.c_str());
  std::exit(1);
}

// One client on one kept-alive connection.
class Client {
 public:
  Client(uint16_t port, http::verb method, const char* target) : socket_(io_) {
    socket_.connect({asio::ip::make_address_v4("127.0.0.1"), port});
    request_ = http::request<http::string_body>(method, target, 11);
    request_.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    request_.set(http::field::origin, kOrigin);
    request_.prepare_payload();
  }
  // The status of the answer.
  unsigned Send() {
    http::write(socket_, request_);
    http::response<http::string_body> response;
    http::read(socket_, buffer_, response);
    return response.result_int();
  }

 private:
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  beast::flat_buffer buffer_;
  http::request<http::string_body> request_;
};

// The service over the card library, as cardd runs it.
struct Service {
  explicit Service(const common::CardCalls& calls, std::chrono::milliseconds busyWait)
      : answers(calls),
        worker(calls, cardd::CardWorker::Limits{}),
        handler(answers, cardd::OriginAllowlist({kOrigin}), 0, Settings(busyWait)),
        // The log line is made as in the service, then dropped (not written to a terminal).
        log([this](const std::string& line) { logged += line.size(); }),
        server(handler, worker, log, cardd::HttpLimits{}) {
    std::string error;
    if (!server.Start(0, &error)) Fail(error);
  }
  static cardd::RequestHandler::Settings Settings(std::chrono::milliseconds busyWait) {
    cardd::RequestHandler::Settings settings;
    settings.busyWait = busyWait;
    return settings;
  }

  cardd::CardAnswers answers;
  cardd::CardWorker worker;
  cardd::RequestHandler handler;
  std::atomic<size_t> logged{0};
  cardd::RequestLog log;
  cardd::HttpServer server;
};

// Each read's time in microseconds.
template <typename Read>
std::vector<double> TimeEachRead(Read read, int count) {
  std::vector<double> micros;
  micros.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const auto start = Clock::now();
    if (!read()) Fail("a read failed");
    micros.push_back(Micros(Clock::now() - start));
  }
  return micros;
}

void AddedLatency(const fs::path& bin, const std::string& name) {
  setenv("CARD_SIM_PROFILE", (bin / "profiles" / name).c_str(), 1);
  const common::CardLibrary library;
  if (!library.loaded()) Fail(std::string(plat::CardLibraryFileName()) + " could not be loaded");
  Service service(library.calls(), 30s);
  const uint16_t port = service.server.port();

  char line[cardd::kReadAreaSize];
  auto direct = [&] { return library.calls().readCardInfo(line) == 0; };
  Client client(port, http::verb::post, "/v1/card");
  auto viaService = [&] { return client.Send() == 200; };
  TimeEachRead(direct, kWarmUp);
  TimeEachRead(viaService, kWarmUp);

  // Each round's reads through the service, less that round's in-process median.
  std::vector<double> inProcess, oneClient, fourClients;
  auto addTo = [](std::vector<double>* added, const std::vector<double>& reads, double base) {
    for (double read : reads) added->push_back(read - base);
  };
  double seconds1 = 0, seconds4 = 0;
  for (int round = 0; round < kRounds; ++round) {
    const double base = Percentile(TimeEachRead(direct, kReadsPerRound), 0.5);
    inProcess.push_back(base);
    auto start = Clock::now();
    addTo(&oneClient, TimeEachRead(viaService, kReadsPerRound), base);
    seconds1 += std::chrono::duration<double>(Clock::now() - start).count();

    std::vector<std::vector<double>> each(kClients);
    std::vector<std::thread> threads;
    start = Clock::now();
    for (int c = 0; c < kClients; ++c) {
      threads.emplace_back([&, c] {
        Client own(port, http::verb::post, "/v1/card");
        each[static_cast<size_t>(c)] = TimeEachRead([&] { return own.Send() == 200; }, kReadsPerRound);
      });
    }
    for (auto& thread : threads) thread.join();
    seconds4 += std::chrono::duration<double>(Clock::now() - start).count();
    for (const auto& reads : each) addTo(&fourClients, reads, base);
  }
  std::vector<double> spaced;
  for (int i = 0; i < kSpacedReads; ++i) {
    std::this_thread::sleep_for(kSpacing);
    addTo(&spaced, TimeEachRead(viaService, 1), Percentile(inProcess, 0.5));
  }
  std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.0f | %.0f | %.1f |\n", name.c_str(),
              Percentile(inProcess, 0.5), Percentile(oneClient, 0.5), Percentile(oneClient, 0.99),
              Percentile(fourClients, 0.5), Percentile(fourClients, 0.99), kRounds * kReadsPerRound / seconds1,
              kRounds * kClients * kReadsPerRound / seconds4, Percentile(spaced, 0.5));
  service.server.Stop();
}

// Six reads at once on a slow card, and /v1/health asked all along.
void SlowCard(const fs::path& bin, const fs::path& work) {
  std::ifstream sample(bin / "profiles" / "city-card-open.json", std::ios::binary);
  std::string profile((std::istreambuf_iterator<char>(sample)), {});
  profile.insert(profile.rfind('}'), ", \"faults\": {\"card_answer_ms\": " + std::to_string(kSlowCardAnswerMs) + "}");
  std::ofstream(work / "slow-card.json") << profile;
  setenv("CARD_SIM_PROFILE", (work / "slow-card.json").c_str(), 1);
  const common::CardLibrary library;
  if (!library.loaded()) Fail(std::string(plat::CardLibraryFileName()) + " could not be loaded");
  char line[cardd::kReadAreaSize];
  auto start = Clock::now();
  if (library.calls().readCardInfo(line) != 0) Fail("the slow card could not be read");
  const double readMs = Micros(Clock::now() - start) / 1000;

  Service service(library.calls(), kBusyWait);
  const uint16_t port = service.server.port();
  struct Answer {
    unsigned status;
    double ms;
  };
  std::vector<Answer> answers(kSlowReaders);
  std::atomic<int> pending{kSlowReaders};
  std::vector<std::thread> readers;
  for (int r = 0; r < kSlowReaders; ++r) {
    readers.emplace_back([&, r] {
      Client reader(port, http::verb::post, "/v1/card");
      const auto sent = Clock::now();
      const unsigned status = reader.Send();
      answers[static_cast<size_t>(r)] = {status, Micros(Clock::now() - sent) / 1000};
      --pending;
    });
  }
  std::vector<double> health;
  Client checker(port, http::verb::get, "/v1/health");
  while (pending > 0) {
    const auto sent = Clock::now();
    if (checker.Send() != 200) Fail("/v1/health failed");
    health.push_back(Micros(Clock::now() - sent) / 1000);
    std::this_thread::sleep_for(5ms);
  }
  for (auto& reader : readers) reader.join();
  service.server.Stop();

  std::sort(answers.begin(), answers.end(), [](const Answer& a, const Answer& b) { return a.ms < b.ms; });
  std::printf("\nSlow card: one read takes %.0f ms; %d reads sent at once, busy_wait_ms %lld.\n", readMs, kSlowReaders,
              static_cast<long long>(kBusyWait.count()));
  std::printf("/v1/health meanwhile (%zu requests): p50 %.2f ms, p99 %.2f ms, max %.2f ms (goal: p99 <= 50 ms)\n",
              health.size(), Percentile(health, 0.5), Percentile(health, 0.99), Percentile(health, 1.0));
  for (const Answer& a : answers) {
    if (a.status == 503) {
      std::printf("  503 after %.0f ms: busy_wait_ms + %.0f ms (goal: + 100 ms at most)\n", a.ms,
                  a.ms - static_cast<double>(kBusyWait.count()));
    } else {
      std::printf("  %u after %.0f ms (goal: busy_wait_ms plus one read, %.0f ms, at most)\n", a.status, a.ms,
                  static_cast<double>(kBusyWait.count()) + readMs);
    }
  }
}

}  // namespace

int main() {
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path work = fs::temp_directory_path() / ("cardd-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  std::ofstream(work / "CardReader_QK.INI") << "[dllname_config]\ndllname=libreaderdrv.so\n";
  fs::current_path(work);

  std::printf("Microseconds a read through the service adds to the same read in process (%d rounds of %d reads;\n"
              "each read less its round's in-process median); requests per second. Goal: added p50 <= 50 us.\n\n",
              kRounds, kReadsPerRound);
  std::printf("| profile | in process | added p50, 1 client | added p99, 1 client | added p50, %d clients | "
              "added p99, %d clients | requests/s, 1 client | requests/s, %d clients | added p50, reads %lld ms apart |\n"
              "|---|---|---|---|---|---|---|---|---|\n",
              kClients, kClients, kClients, static_cast<long long>(kSpacing.count()));
  for (const char* profile : {"city-card-open.json", "city-card-protected.json", "social-security-card.json"}) {
    AddedLatency(bin, profile);
  }
  SlowCard(bin, work);
  fs::current_path(bin);
  fs::remove_all(work);
  return 0;
}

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
//   - processor time (user + system, of the whole process: service, client
//     and card library) per 1,000 reads, beside the in-process reads' own,
//     for fast reads, reads 20 ms apart and a card that answers as a real
//     reader's does (milliseconds a read).
//   - card events through a page's stream: the time from a card laid on to
//     its "card" event (goal: p95 <= 100 ms) and from its removal to
//     "removed"; the processor time and reads per minute with a stream open
//     over an empty field and with a card lying on the reader; and idle with
//     no page at all (goal: no processor time).
// Run from anywhere: it works in a temporary folder with its own configuration file.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "card_answers.h"
#include "card_library.h"
#include "card_worker.h"
#include "cpu_time.h"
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

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

// Milliseconds of processor time per 1,000 reads while work() makes reads.
template <typename Work>
double CpuPerThousand(int reads, Work work) {
  const bench::CpuTime start = bench::ProcessCpuTime();
  work();
  const bench::CpuTime used = bench::ProcessCpuTime() - start;
  return static_cast<double>(used.count()) / 1000.0 * 1000.0 / reads;
}

// The card library's read, counted on its way: the watch's reads per minute.
std::atomic<int> gReads{0};
decltype(&CardReadCardInfo) gRead = nullptr;
int32_t CARD_CALL CountedRead(char* info) {
  ++gReads;
  return gRead(info);
}
common::CardCalls Counted(const common::CardCalls& calls) {
  gRead = calls.readCardInfo;
  common::CardCalls counted = calls;
  counted.readCardInfo = CountedRead;
  return counted;
}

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

  char line[common::kCardTextAreaSize];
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
  bench::CpuTime cpuInProcess{0}, cpuOneClient{0};
  for (int round = 0; round < kRounds; ++round) {
    bench::CpuTime cpu = bench::ProcessCpuTime();
    const double base = Percentile(TimeEachRead(direct, kReadsPerRound), 0.5);
    cpuInProcess += bench::ProcessCpuTime() - cpu;
    inProcess.push_back(base);
    auto start = Clock::now();
    cpu = bench::ProcessCpuTime();
    addTo(&oneClient, TimeEachRead(viaService, kReadsPerRound), base);
    cpuOneClient += bench::ProcessCpuTime() - cpu;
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
  const double cpuSpaced = CpuPerThousand(kSpacedReads, [&] {
    for (int i = 0; i < kSpacedReads; ++i) {
      std::this_thread::sleep_for(kSpacing);
      addTo(&spaced, TimeEachRead(viaService, 1), Percentile(inProcess, 0.5));
    }
  });
  const double perThousand = 1000.0 / (kRounds * kReadsPerRound) / 1000.0;
  std::printf("| %s | %.1f | %.1f | %.1f | %.1f | %.1f | %.0f | %.0f | %.1f | %.0f | %.0f | %.0f |\n", name.c_str(),
              Percentile(inProcess, 0.5), Percentile(oneClient, 0.5), Percentile(oneClient, 0.99),
              Percentile(fourClients, 0.5), Percentile(fourClients, 0.99), kRounds * kReadsPerRound / seconds1,
              kRounds * kClients * kReadsPerRound / seconds4, Percentile(spaced, 0.5),
              static_cast<double>(cpuInProcess.count()) * perThousand,
              static_cast<double>(cpuOneClient.count()) * perThousand, cpuSpaced);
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
  char line[common::kCardTextAreaSize];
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

// A profile: the sample's, its card's every command answered after answerMs.
fs::path SlowProfile(const fs::path& bin, const fs::path& work, const char* sample, int answerMs) {
  std::ifstream in(bin / "profiles" / sample, std::ios::binary);
  std::string profile((std::istreambuf_iterator<char>(in)), {});
  profile.insert(profile.rfind('}'), ", \"faults\": {\"card_answer_ms\": " + std::to_string(answerMs) + "}");
  const fs::path path = work / ("slow-" + std::to_string(answerMs) + "-" + sample);
  std::ofstream(path) << profile;
  return path;
}

// Reads as a real reader makes them (each command of the card answered after
// a few milliseconds): the processor time a read through the service costs
// beside the same read in process, which sleeps while the card answers.
void RealReaderPace(const fs::path& bin, const fs::path& work) {
  constexpr int kAnswerMs = 2;
  constexpr int kReads = 200;
  setenv("CARD_SIM_PROFILE", SlowProfile(bin, work, "city-card-open.json", kAnswerMs).c_str(), 1);
  const common::CardLibrary library;
  if (!library.loaded()) Fail(std::string(plat::CardLibraryFileName()) + " could not be loaded");
  Service service(library.calls(), 30s);
  char line[common::kCardTextAreaSize];
  auto direct = [&] { return library.calls().readCardInfo(line) == 0; };
  Client client(service.server.port(), http::verb::post, "/v1/card");
  auto viaService = [&] { return client.Send() == 200; };
  TimeEachRead(viaService, 10);
  std::vector<double> inProcess, through;
  const double cpuInProcess = CpuPerThousand(kReads, [&] { inProcess = TimeEachRead(direct, kReads); });
  const double cpuThrough = CpuPerThousand(kReads, [&] { through = TimeEachRead(viaService, kReads); });
  std::printf("\nA card answering each command after %d ms (city-card-open.json, %d reads back to back): a read "
              "takes %.2f ms in process, %.2f ms through the service (p50);\nCPU ms per 1,000 reads: %.0f in "
              "process, %.0f through the service (load average %s)\n",
              kAnswerMs, kReads, Percentile(inProcess, 0.5) / 1000, Percentile(through, 0.5) / 1000, cpuInProcess,
              cpuThrough, LoadAverage().c_str());
  service.server.Stop();
}

// A page's event stream: every event's name and the moment it came.
class EventStream {
 public:
  explicit EventStream(uint16_t port) : socket_(io_) {
    socket_.connect({asio::ip::make_address_v4("127.0.0.1"), port});
    const std::string request = "GET /v1/events HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                "\r\nOrigin: " + kOrigin + "\r\nAccept: text/event-stream\r\n\r\n";
    asio::write(socket_, asio::buffer(request));
    reader_ = std::thread([this] { Read(); });
  }
  ~EventStream() {
    boost::system::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    reader_.join();
  }
  // The moment of the next event named name, counted from after; false after 10 s.
  bool Await(const std::string& name, Clock::time_point* when) {
    std::unique_lock<std::mutex> lock(mutex_);
    const bool came = changed_.wait_for(lock, 10s, [&] {
      for (; seen_ < events_.size(); ++seen_) {
        if (events_[seen_].first == name) {
          *when = events_[seen_++].second;
          return true;
        }
      }
      return false;
    });
    return came;
  }

 private:
  void Read() {
    std::array<char, 4096> chunk{};
    std::string pending;
    boost::system::error_code ec;
    for (;;) {
      const size_t n = socket_.read_some(asio::buffer(chunk), ec);
      const auto now = Clock::now();
      if (ec) break;
      pending.append(chunk.data(), n);
      size_t at;
      std::lock_guard<std::mutex> lock(mutex_);
      while ((at = pending.find("event: ")) != std::string::npos) {
        const size_t end = pending.find('\n', at);
        if (end == std::string::npos) break;
        events_.emplace_back(pending.substr(at + 7, end - at - 7), now);
        pending.erase(0, end + 1);
      }
      changed_.notify_all();
    }
  }

  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, Clock::time_point>> events_;
  size_t seen_ = 0;
  std::thread reader_;
};

// The reader's configuration, naming the simulator profile: a card is laid
// on or taken away by naming another one (read again at the next read).
void UseProfile(const fs::path& work, const fs::path& profile) {
  const fs::path aside = work / "CardReader_QK.INI.new";
  std::ofstream(aside) << "[dllname_config]\ndllname=libreaderdrv.so\n[device_config]\nprofile=" << profile.string()
                       << "\n";
  fs::rename(aside, work / "CardReader_QK.INI");
}

void CardEvents(const fs::path& bin, const fs::path& work) {
  constexpr int kLayings = 60;
  constexpr auto kQuiet = 10s;
  constexpr auto kLying = 30s;
  unsetenv("CARD_SIM_PROFILE");
  const fs::path empty = bin / "profiles" / "empty-field.json";
  const fs::path card = bin / "profiles" / "city-card-protected.json";
  UseProfile(work, empty);
  const common::CardLibrary library;
  if (!library.loaded()) Fail(std::string(plat::CardLibraryFileName()) + " could not be loaded");
  Service service(Counted(library.calls()), 3s);
  const uint16_t port = service.server.port();
  std::printf("\nCard events (city-card-protected.json laid on an empty field, load average %s):\n",
              LoadAverage().c_str());

  bench::CpuTime cpu = bench::ProcessCpuTime();
  std::this_thread::sleep_for(kQuiet);
  std::printf("  idle, no page: %lld us of processor time in %lld s (goal: none), %d reads\n",
              static_cast<long long>((bench::ProcessCpuTime() - cpu).count()),
              static_cast<long long>(kQuiet.count()), gReads.load());

  EventStream stream(port);
  std::this_thread::sleep_for(1s);
  int reads = gReads;
  cpu = bench::ProcessCpuTime();
  std::this_thread::sleep_for(kQuiet);
  const double perMinute = 60.0 / static_cast<double>(kQuiet.count());
  std::printf("  a stream open, the field empty: %.0f ms of processor time and %.0f reads per minute\n",
              static_cast<double>((bench::ProcessCpuTime() - cpu).count()) / 1000 * perMinute,
              (gReads - reads) * perMinute);

  // Laid on at a random moment of the watch's pause, taken away the same way.
  std::mt19937 random(1);
  std::uniform_int_distribution<int> pause(100, 400);
  std::vector<double> laidOn, takenAway;
  for (int i = 0; i < kLayings; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    UseProfile(work, card);
    Clock::time_point start = Clock::now(), event;
    if (!stream.Await("card", &event)) Fail("no card event came");
    laidOn.push_back(Micros(event - start) / 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
    UseProfile(work, empty);
    start = Clock::now();
    if (!stream.Await("removed", &event)) Fail("no removed event came");
    takenAway.push_back(Micros(event - start) / 1000);
  }
  std::printf("  card laid on -> \"card\" event (%d times): p50 %.0f ms, p95 %.0f ms, max %.0f ms (goal: p95 <= "
              "100 ms)\n",
              kLayings, Percentile(laidOn, 0.5), Percentile(laidOn, 0.95), Percentile(laidOn, 1.0));
  std::printf("  taken away 100 to 400 ms after -> \"removed\": p50 %.0f ms, p95 %.0f ms, max %.0f ms\n",
              Percentile(takenAway, 0.5), Percentile(takenAway, 0.95), Percentile(takenAway, 1.0));

  UseProfile(work, card);
  Clock::time_point event;
  if (!stream.Await("card", &event)) Fail("no card event came");
  reads = gReads;
  cpu = bench::ProcessCpuTime();
  std::this_thread::sleep_for(kLying);
  const double lyingPerMinute = 60.0 / static_cast<double>(kLying.count());
  std::printf("  a card lying %lld s with a stream open: %.0f reads and %.0f ms of processor time per minute\n",
              static_cast<long long>(kLying.count()), (gReads - reads) * lyingPerMinute,
              static_cast<double>((bench::ProcessCpuTime() - cpu).count()) / 1000 * lyingPerMinute);
  UseProfile(work, empty);
  const Clock::time_point start = Clock::now();
  if (!stream.Await("removed", &event)) Fail("no removed event came");
  std::printf("  taken away after lying %lld s -> \"removed\" after %.0f ms (goal: within 2.5 s)\n",
              static_cast<long long>(kLying.count()), Micros(event - start) / 1000);
  service.server.Stop();
}

}  // namespace

int main() {
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  const fs::path work = fs::temp_directory_path() / ("cardd-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  std::ofstream(work / "CardReader_QK.INI") << "[dllname_config]\ndllname=libreaderdrv.so\n";
  fs::current_path(work);

  std::printf("load average at the start: %s\n\n", LoadAverage().c_str());
  std::printf("Microseconds a read through the service adds to the same read in process (%d rounds of %d reads;\n"
              "each read less its round's in-process median); requests per second. Goal: added p50 <= 50 us.\n\n",
              kRounds, kReadsPerRound);
  std::printf("| profile | in process | added p50, 1 client | added p99, 1 client | added p50, %d clients | "
              "added p99, %d clients | requests/s, 1 client | requests/s, %d clients | added p50, reads %lld ms apart | "
              "CPU ms per 1,000: in process | 1 client | reads %lld ms apart |\n"
              "|---|---|---|---|---|---|---|---|---|---|---|---|\n",
              kClients, kClients, kClients, static_cast<long long>(kSpacing.count()),
              static_cast<long long>(kSpacing.count()));
  for (const char* profile : {"city-card-open.json", "city-card-protected.json", "social-security-card.json"}) {
    AddedLatency(bin, profile);
  }
  SlowCard(bin, work);
  RealReaderPace(bin, work);
  CardEvents(bin, work);
  std::printf("\nload average at the end: %s\n", LoadAverage().c_str());
  fs::current_path(bin);
  fs::remove_all(work);
  return 0;
}

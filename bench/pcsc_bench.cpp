// pcsc_bench: a read through pcscd against a raw replay of the same PC/SC
// traffic, in the same run. The chain is card library -> reader driver ->
// stand-in (pcsc backend) -> pcscd -> virtual readers -> vpcd_bridge ->
// simulated reader. The bridge logs what reaches the card and the PSAM during
// one read; the replay then sends exactly those APDUs with SCardTransmit,
// once inside the PC/SC session calls the backend makes at a read after the
// first (the reader list asked for, the card connected and let go with a
// reset, the PSAM reset on its kept connection, the answers to reset), and
// once alone on connections held open. It counts and times the PC/SC calls
// of each read (and the time outside them: our own layers), and times the
// hand-over of one step to the session's thread that bounds a stuck card.
// Run inside scripts/with-pcscd.sh:
//
//   bash scripts/with-pcscd.sh build/linux-release/bin/pcsc_bench [PROFILE]
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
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

#include "bounded_session.h"
#include "callconv.h"
#include "card_calls.h"
#include "cpu_time.h"
#include "library.h"
#include "pcsc.h"
#include "pcsc_call_counter.h"
#include "virtual_readers.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace pc = plat::pcsc;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;
using ReadCardInfoFn = int32_t(CARD_CALL*)(char*);

using bridge::kCardReader;
using bridge::kPsamReader;
// Short rounds taken in turn, so that a burst of other work on the machine
// falls on every kind of read alike.
constexpr int kReadsPerRound = 20;
constexpr int kStepsPerRound = 50;
constexpr int kRounds = 21;
constexpr uint32_t kBoundMs = 3000;
constexpr uint32_t kProtocols = pc::kProtocolT0 | pc::kProtocolT1;

struct Apdu {
  bool psam;
  Bytes bytes;
};

fs::path ProgramDirectory() { return fs::canonical("/proc/self/exe").parent_path(); }

std::vector<Apdu> ReadLog(const fs::path& log) {
  std::vector<Apdu> apdus;
  std::ifstream in(log);
  std::string link, body;
  while (in >> link >> body) {
    if (body == "ctrl") {
      in >> body;
      continue;
    }
    Apdu a{link == "psam", {}};
    for (size_t i = 0; i + 1 < body.size(); i += 2) a.bytes.push_back(static_cast<uint8_t>(std::stoi(body.substr(i, 2), nullptr, 16)));
    apdus.push_back(a);
  }
  return apdus;
}

// The same traffic without our layers: the session calls the backend makes
// at a read after the first, or the APDUs alone on connections held open.
class Replay {
 public:
  Replay(pc::Functions& f, std::vector<Apdu> apdus) : f_(f), apdus_(std::move(apdus)) {}
  ~Replay() {
    if (context_ != 0) f_.ReleaseContext(context_);
  }

  bool SessionRead() {
    if (context_ == 0 && !Start()) return false;
    char names[1024];
    uint32_t n = sizeof names;
    if (f_.ListReaders(context_, names, &n) != pc::kSuccess) return false;
    pc::Result r = f_.Connect(context_, kCardReader, pc::kShareShared, kProtocols, &card_, &cardProtocol_);
    if (r != pc::kSuccess || !AnswerToReset(card_)) return false;
    bool psamReset = false;
    for (const Apdu& a : apdus_) {
      if (a.psam && !psamReset) {
        r = f_.Reconnect(psam_, pc::kShareShared, kProtocols, pc::kResetCardDisposition, &psamProtocol_);
        if (r != pc::kSuccess || !AnswerToReset(psam_)) return false;
        psamReset = true;
      }
      if (!Send(a)) return false;
    }
    return f_.Disconnect(card_, pc::kResetCardDisposition) == pc::kSuccess;
  }

  // The connections of the reads alone: opened (or, reset by the chain,
  // taken back) before a round and let go after it, outside the timing.
  bool OpenConnections() {
    if (context_ == 0 && !Start()) return false;
    return f_.Connect(context_, kCardReader, pc::kShareShared, kProtocols, &card_, &cardProtocol_) == pc::kSuccess &&
           f_.Reconnect(psam_, pc::kShareShared, kProtocols, pc::kLeaveCard, &psamProtocol_) == pc::kSuccess;
  }
  void CloseConnections() { f_.Disconnect(card_, pc::kLeaveCard); }
  bool ReadAlone() {
    for (const Apdu& a : apdus_)
      if (!Send(a)) return false;
    return true;
  }

 private:
  // As the backend's first read: a context, the readers and what they hold, the PSAM connected.
  bool Start() {
    if (f_.EstablishContext(&context_) != pc::kSuccess) return false;
    pc::ReaderState states[2];
    states[0].reader = kCardReader;
    states[1].reader = kPsamReader;
    f_.GetStatusChange(context_, 0, states, 2);
    return f_.Connect(context_, kPsamReader, pc::kShareShared, kProtocols, &psam_, &psamProtocol_) == pc::kSuccess;
  }
  bool AnswerToReset(pc::Card card) {
    uint32_t state = 0, protocol = 0;
    uint8_t atr[40];
    uint32_t n = sizeof atr;
    return f_.Status(card, &state, &protocol, atr, &n) == pc::kSuccess;
  }
  bool Send(const Apdu& a) {
    uint8_t response[300];
    uint32_t length = sizeof response;
    return f_.Transmit(a.psam ? psam_ : card_, a.psam ? psamProtocol_ : cardProtocol_, a.bytes.data(),
                       static_cast<uint32_t>(a.bytes.size()), response, &length) == pc::kSuccess;
  }

  pc::Functions& f_;
  std::vector<Apdu> apdus_;
  pc::Context context_ = 0;
  pc::Card card_ = 0;
  pc::Card psam_ = 0;
  uint32_t cardProtocol_ = 0;
  uint32_t psamProtocol_ = 0;
};

template <typename Step>
double MicrosecondsEach(int count, Step step) {
  auto start = Clock::now();
  for (int i = 0; i < count; ++i)
    if (!step()) return -1;
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / count;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A folder with a configuration file that sets the bound; the libraries read
// the file in the current folder.
fs::path ConfigurationFolder(const fs::path& parent, uint32_t boundMs) {
  fs::path folder = parent / ("bound-" + std::to_string(boundMs));
  fs::create_directory(folder);
  std::ofstream ini(folder / "CardReader_QK.INI");
  ini << "[dllname_config]\ndllname=libreaderdrv.so\n[device_config]\npcsc_reader=" << kCardReader
      << "\npcsc_slot0=" << kPsamReader << "\npcsc_timeout_ms=" << boundMs << "\n";
  return folder;
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

void PrintCounts(const char* what, const bench::PcscCalls& c, double reads) {
  std::printf("  %-34s", what);
  for (size_t i = 0; i < bench::kPcscCallKinds; ++i) std::printf(" %8.2f", c.count[i] / reads);
  std::printf("\n");
}

// Microseconds per read inside each kind of call, and outside them all.
void PrintTimes(const char* what, const bench::PcscCalls& c, double reads, double microsecondsPerRead) {
  std::printf("  %-34s", what);
  double inside = 0;
  for (size_t i = 0; i < bench::kPcscCallKinds; ++i) {
    double each = c.nanoseconds[i] / 1000.0 / reads;
    inside += each;
    std::printf(" %8.1f", each);
  }
  std::printf(" %8.1f\n", microsecondsPerRead - inside);
}

// The columns' names, and one more (last) when there is one.
void PrintHeading(const char* what, const char* last = nullptr) {
  std::printf("%-36s %8s %8s %8s %8s %8s %8s %8s", what, "contexts", "listings", "connects", "reconn.", "discon.",
              "status", "transmit");
  if (last != nullptr) std::printf(" %8s", last);
  std::printf("\n");
}

// One step (GET DATA of the UID, through pcscd) carried out on the caller's
// thread and handed to the session's thread: microseconds each, medians.
void TimeHandOff() {
  device::pcsc::PcscSettings settings;
  std::snprintf(settings.cardReader.data(), settings.cardReader.size(), "%s", kCardReader);
  std::snprintf(settings.slotReaders[0].data(), settings.slotReaders[0].size(), "%s", kPsamReader);
  settings.timeoutMs = 0;
  device::pcsc::BoundedSession inline_(pc::SystemFunctions(), settings);
  settings.timeoutMs = kBoundMs;
  device::pcsc::BoundedSession handed(pc::SystemFunctions(), settings);
  device::pcsc::CardRequest request;
  device::pcsc::CardAnswer answer;
  for (device::pcsc::BoundedSession* session : {&inline_, &handed}) {
    for (device::pcsc::Step step : {device::pcsc::Step::Open, device::pcsc::Step::Activate}) {
      request.step = step;
      if (!session->Run(request, &answer) || answer.result != pc::kSuccess) return;
    }
  }
  request.step = device::pcsc::Step::Exchange;
  const uint8_t getUid[] = {0xFF, 0xCA, 0x00, 0x00, 0x00};
  std::copy(std::begin(getUid), std::end(getUid), request.command.begin());
  request.commandLength = sizeof getUid;
  std::vector<double> each[2];
  for (int round = 0; round < kRounds; ++round) {
    for (int handedOver = 0; handedOver < 2; ++handedOver) {
      device::pcsc::BoundedSession& session = handedOver ? handed : inline_;
      each[handedOver].push_back(MicrosecondsEach(
          kStepsPerRound, [&] { return session.Run(request, &answer) && answer.result == pc::kSuccess; }));
    }
  }
  double onCaller = Median(each[0]), handedOver = Median(each[1]);
  std::printf("hand-over of a step to the session's thread: %.1f microseconds (a GET DATA through pcscd %.1f on "
              "the caller's thread, %.1f handed over; medians of %d rounds of %d)\n",
              handedOver - onCaller, onCaller, handedOver, kRounds, kStepsPerRound);
}

}  // namespace

int main(int argc, char** argv) {
  fs::path bin = ProgramDirectory();
  std::string profile = argc > 1 ? argv[1] : (bin / "profiles" / "city-card-protected.json").string();
  char folder[] = "/tmp/pcsc-bench.XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  fs::current_path(folder);
  fs::path log = fs::path(folder) / "bridge.log";
  std::string loadBefore = LoadAverage();

  std::string bridgePath = (bin / "vpcd_bridge").string();
  std::vector<std::string> args = {bridgePath, "--profile", profile, "--log", log.string()};
  std::vector<char*> argv2;
  for (std::string& a : args) argv2.push_back(a.data());
  argv2.push_back(nullptr);
  pid_t bridge = -1;
  if (posix_spawn(&bridge, argv2[0], nullptr, nullptr, argv2.data(), environ) != 0) {
    std::fprintf(stderr, "pcsc_bench: cannot start %s\n", bridgePath.c_str());
    return 1;
  }
  pc::Functions& f = pc::SystemFunctions();
  bridge::WaitUntilReadersHold(true, true);

  setenv("CARD_DEVICE_BACKEND", "pcsc", 1);
  // Each bound has a file of its own, written once: a file rewritten in the
  // last 100 ms is read from disk at every open rather than kept, which no
  // counter's configuration is.
  const fs::path boundedFolder = ConfigurationFolder(folder, kBoundMs);
  const fs::path unboundedFolder = ConfigurationFolder(folder, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  fs::current_path(boundedFolder);
  plat::LibraryHandle cardapp = plat::OpenLibrary((bin / "libcardapp.so").c_str());
  auto read = cardapp ? reinterpret_cast<ReadCardInfoFn>(plat::LookupSymbol(cardapp, "CardReadCardInfo")) : nullptr;
  char line[common::kCardTextAreaSize];
  int status = 1;
  bench::PcscCalls before = bench::PcscCallsSoFar();
  if (read == nullptr || read(line) != 0) {
    std::fprintf(stderr, "pcsc_bench: the read through pcscd fails (is pcscd running? see scripts/with-pcscd.sh)\n");
  } else {
    bench::PcscCalls firstRead = bench::PcscCallsSoFar() - before;
    // The log now holds exactly one read's traffic.
    std::vector<Apdu> apdus = ReadLog(log);
    unlink(log.c_str());
    Replay replay(f, apdus);
    auto chainRead = [&] { return read(line) == 0; };
    std::vector<double> chain, unbounded, session, alone;
    // Per kind of read: the calls of every timed read, and their time.
    bench::PcscCalls chainCalls, unboundedCalls, sessionCalls, aloneCalls;
    // Processor time of this process, pcscd and the card side, per kind of read.
    const pid_t pcscd = bench::ProcessNamed("pcscd");
    struct Cpu {
      bench::CpuTime self{0}, daemon{0}, cardSide{0};
    } chainCpu, unboundedCpu, sessionCpu, aloneCpu;
    auto timed = [&](std::vector<double>* times, bench::PcscCalls* calls, Cpu* cpu, auto step) {
      bench::PcscCalls start = bench::PcscCallsSoFar();
      const bench::CpuTime self = bench::ProcessCpuTime(), daemon = bench::CpuTimeOf(pcscd),
                           cardSide = bench::CpuTimeOf(bridge);
      times->push_back(MicrosecondsEach(kReadsPerRound, step));
      cpu->self += bench::ProcessCpuTime() - self;
      cpu->daemon += bench::CpuTimeOf(pcscd) - daemon;
      cpu->cardSide += bench::CpuTimeOf(bridge) - cardSide;
      *calls += bench::PcscCallsSoFar() - start;
    };
    auto sessionRead = [&] { return replay.SessionRead(); };
    auto readAlone = [&] { return replay.ReadAlone(); };
    bool ok = true;
    for (int round = 0; round < kRounds && ok; ++round) {
      // A changed bound makes a new backend: its first read is left out.
      fs::current_path(boundedFolder);
      ok = ok && chainRead();
      timed(&chain, &chainCalls, &chainCpu, chainRead);
      fs::current_path(unboundedFolder);
      ok = ok && chainRead();
      timed(&unbounded, &unboundedCalls, &unboundedCpu, chainRead);
      ok = ok && replay.SessionRead();
      timed(&session, &sessionCalls, &sessionCpu, sessionRead);
      ok = ok && replay.OpenConnections();
      timed(&alone, &aloneCalls, &aloneCpu, readAlone);
      replay.CloseConnections();
    }
    double c = Median(chain), u = Median(unbounded), s = Median(session), a = Median(alone);
    auto mean = [](const std::vector<double>& v) {
      double sum = 0;
      for (double x : v) sum += x;
      return sum / v.size();
    };
    const double reads = static_cast<double>(kRounds) * kReadsPerRound;
    size_t n = apdus.size();
    std::printf("profile: %s\nAPDUs per read: %zu (the card's and the PSAM's)\n", profile.c_str(), n);
    PrintHeading("PC/SC calls per read:");
    PrintCounts("chain, the first read", firstRead, 1);
    PrintCounts("chain, every read after", chainCalls, reads);
    PrintCounts("replay, the same session calls", sessionCalls, reads);
    PrintHeading("microseconds per read in each call:", "outside");
    PrintTimes("chain, bounded", chainCalls, reads, mean(chain));
    PrintTimes("chain, unbounded", unboundedCalls, reads, mean(unbounded));
    PrintTimes("replay, the same session calls", sessionCalls, reads, mean(session));
    PrintTimes("replay, the APDUs alone", aloneCalls, reads, mean(alone));
    std::printf("microseconds per read (medians of %d rounds of %d reads):\n", kRounds, kReadsPerRound);
    std::printf("  chain through pcscd, bounded (pcsc_timeout_ms=%u)      %9.1f   %6.1f per APDU\n", kBoundMs, c,
                c / n);
    std::printf("  chain through pcscd, unbounded (pcsc_timeout_ms=0)    %9.1f   %6.1f per APDU\n", u, u / n);
    std::printf("  raw replay, the same session calls                    %9.1f   %6.1f per APDU\n", s, s / n);
    std::printf("  raw replay, the APDUs alone on open connections       %9.1f   %6.1f per APDU\n", a, a / n);
    std::printf("ratio chain / APDUs alone: bounded %.3f, unbounded %.3f (goal <= 1.25)\n", c / a, u / a);
    std::printf("ratio chain / replay with the same session calls: bounded %.3f, unbounded %.3f (goal <= 1.02)\n",
                c / s, u / s);
    std::printf("the bound's cost: bounded - unbounded chain %.1f microseconds per read\n", c - u);
    auto ms = [&](bench::CpuTime t) { return static_cast<double>(t.count()) / 1000.0 * 1000.0 / reads; };
    std::printf("processor ms per 1,000 reads (user + system): %8s %8s %8s %8s\n", "this", "pcscd", "card side",
                "together");
    auto printCpu = [&](const char* what, const Cpu& cpu) {
      std::printf("  %-44s %8.0f %8.0f %8.0f %8.0f\n", what, ms(cpu.self), ms(cpu.daemon), ms(cpu.cardSide),
                  ms(cpu.self + cpu.daemon + cpu.cardSide));
    };
    printCpu("chain, bounded", chainCpu);
    printCpu("chain, unbounded", unboundedCpu);
    printCpu("replay, the same session calls", sessionCpu);
    printCpu("replay, the APDUs alone", aloneCpu);
    // Reads 20 ms apart, as a counter's page makes them, the pauses counted
    // too: what the threads do between reads shows.
    constexpr int kSpacedReads = 100;
    Cpu spacedChain, spacedReplay;
    auto spaced = [&](Cpu* cpu, auto step) {
      const bench::CpuTime self = bench::ProcessCpuTime(), daemon = bench::CpuTimeOf(pcscd),
                           cardSide = bench::CpuTimeOf(bridge);
      for (int i = 0; i < kSpacedReads && ok; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ok = step();
      }
      cpu->self += bench::ProcessCpuTime() - self;
      cpu->daemon += bench::CpuTimeOf(pcscd) - daemon;
      cpu->cardSide += bench::CpuTimeOf(bridge) - cardSide;
    };
    fs::current_path(boundedFolder);
    ok = ok && chainRead();
    spaced(&spacedChain, chainRead);
    ok = ok && replay.SessionRead();
    spaced(&spacedReplay, sessionRead);
    auto msSpaced = [&](bench::CpuTime t) { return static_cast<double>(t.count()) / kSpacedReads; };
    std::printf("  %-44s %8.0f %8.0f %8.0f %8.0f\n", "chain, bounded, reads 20 ms apart", msSpaced(spacedChain.self),
                msSpaced(spacedChain.daemon), msSpaced(spacedChain.cardSide),
                msSpaced(spacedChain.self + spacedChain.daemon + spacedChain.cardSide));
    std::printf("  %-44s %8.0f %8.0f %8.0f %8.0f\n", "replay, session calls, reads 20 ms apart",
                msSpaced(spacedReplay.self), msSpaced(spacedReplay.daemon), msSpaced(spacedReplay.cardSide),
                msSpaced(spacedReplay.self + spacedReplay.daemon + spacedReplay.cardSide));
    if (pcscd < 0) std::printf("  (no pcscd process found: its column is not measured)\n");
    const auto together = [](const Cpu& cpu) { return static_cast<double>((cpu.self + cpu.daemon).count()); };
    std::printf("CPU (this process and pcscd) chain / replay with the same session calls: bounded %.2f, unbounded "
                "%.2f (goal <= 1.2)\n",
                together(chainCpu) / together(sessionCpu), together(unboundedCpu) / together(sessionCpu));
    TimeHandOff();
    std::printf("load average: %s before, %s after\n", loadBefore.c_str(), LoadAverage().c_str());
    status = ok ? 0 : 1;
    if (!ok) std::fprintf(stderr, "pcsc_bench: a read failed during the rounds\n");
  }
  kill(bridge, SIGTERM);
  waitpid(bridge, nullptr, 0);
  fs::current_path("/");
  fs::remove_all(folder);
  return status;
}

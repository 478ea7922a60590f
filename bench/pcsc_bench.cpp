// pcsc_bench: a read through pcscd against a raw replay of the same PC/SC
// traffic, in the same run. The chain is card library -> reader driver ->
// stand-in (pcsc backend) -> pcscd -> virtual readers -> vpcd_bridge ->
// simulated reader. The bridge logs what reaches the card and the PSAM during
// one read; the replay then sends exactly those APDUs with SCardTransmit,
// once inside the same PC/SC session calls the backend makes (context,
// reader list, connections, answer to reset, disconnections) and once alone
// on connections held open. Run inside scripts/with-pcscd.sh:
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

#include "callconv.h"
#include "pcsc.h"
#include "library.h"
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
constexpr int kReadsPerRound = 50;
constexpr int kRounds = 7;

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

// The same traffic without our layers: the session calls the backend makes,
// or (session false) the APDUs alone on connections opened once.
class Replay {
 public:
  Replay(pc::Functions& f, std::vector<Apdu> apdus) : f_(f), apdus_(std::move(apdus)) {}

  bool OneRead(bool session) {
    if (session || context_ == 0) {
      if (f_.EstablishContext(&context_) != pc::kSuccess) return false;
      char names[1024];
      uint32_t n = sizeof names;
      f_.ListReaders(context_, names, &n);
      pc::ReaderState states[2];
      states[0].reader = kCardReader;
      states[1].reader = kPsamReader;
      f_.GetStatusChange(context_, 0, states, 2);
      if (!Connect(kCardReader, &card_)) return false;
      psamConnected_ = false;
    }
    for (const Apdu& a : apdus_) {
      if (a.psam && !psamConnected_) {
        if (!Connect(kPsamReader, &psam_)) return false;
        psamConnected_ = true;
      }
      uint8_t response[300];
      uint32_t length = sizeof response;
      if (f_.Transmit(a.psam ? psam_ : card_, protocol_, a.bytes.data(), static_cast<uint32_t>(a.bytes.size()),
                      response, &length) != pc::kSuccess)
        return false;
    }
    if (session) {
      f_.Disconnect(card_, pc::kResetCardDisposition);
      if (psamConnected_) f_.Disconnect(psam_, pc::kLeaveCard);
      f_.ReleaseContext(context_);
      context_ = 0;
    }
    return true;
  }

 private:
  bool Connect(const char* reader, pc::Card* card) {
    if (f_.Connect(context_, reader, pc::kShareShared, pc::kProtocolT0 | pc::kProtocolT1, card, &protocol_) !=
        pc::kSuccess)
      return false;
    uint32_t state = 0, protocol = 0;
    uint8_t atr[40];
    uint32_t n = sizeof atr;
    return f_.Status(*card, &state, &protocol, atr, &n) == pc::kSuccess;
  }

  pc::Functions& f_;
  std::vector<Apdu> apdus_;
  pc::Context context_ = 0;
  pc::Card card_ = 0;
  pc::Card psam_ = 0;
  uint32_t protocol_ = 0;
  bool psamConnected_ = false;
};

template <typename Read>
double MicrosecondsPerRead(Read read) {
  auto start = Clock::now();
  for (int i = 0; i < kReadsPerRound; ++i)
    if (!read()) return -1;
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kReadsPerRound;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void WriteConfiguration(uint32_t boundMs) {
  std::ofstream ini("CardReader_QK.INI");
  ini << "[dllname_config]\ndllname=libreaderdrv.so\n[device_config]\npcsc_reader=" << kCardReader
      << "\npcsc_slot0=" << kPsamReader << "\npcsc_timeout_ms=" << boundMs << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  fs::path bin = ProgramDirectory();
  std::string profile = argc > 1 ? argv[1] : (bin / "profiles" / "city-card-protected.json").string();
  char folder[] = "/tmp/pcsc-bench.XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  fs::current_path(folder);
  fs::path log = fs::path(folder) / "bridge.log";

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
  WriteConfiguration(3000);
  plat::LibraryHandle cardapp = plat::OpenLibrary((bin / "libcardapp.so").c_str());
  auto read = cardapp ? reinterpret_cast<ReadCardInfoFn>(plat::LookupSymbol(cardapp, "CardReadCardInfo")) : nullptr;
  char line[500];
  int status = 1;
  if (read == nullptr || read(line) != 0) {
    std::fprintf(stderr, "pcsc_bench: the read through pcscd fails (is pcscd running? see scripts/with-pcscd.sh)\n");
  } else {
    // The log now holds exactly one read's traffic.
    std::vector<Apdu> apdus = ReadLog(log);
    unlink(log.c_str());
    Replay replay(f, apdus);
    std::vector<double> chain, unbounded, session, alone;
    for (int round = 0; round < kRounds; ++round) {
      WriteConfiguration(3000);
      chain.push_back(MicrosecondsPerRead([&] { return read(line) == 0; }));
      WriteConfiguration(0);
      unbounded.push_back(MicrosecondsPerRead([&] { return read(line) == 0; }));
      session.push_back(MicrosecondsPerRead([&] { return replay.OneRead(true); }));
      alone.push_back(MicrosecondsPerRead([&] { return replay.OneRead(false); }));
    }
    double c = Median(chain), u = Median(unbounded), s = Median(session), a = Median(alone);
    std::printf("profile: %s\nAPDUs per read: %zu (the card's and the PSAM's)\n", profile.c_str(), apdus.size());
    std::printf("microseconds per read (medians of %d rounds of %d reads):\n", kRounds, kReadsPerRound);
    std::printf("  chain through pcscd, bounded wait (worker thread)   %9.1f   %6.1f per APDU\n", c, c / apdus.size());
    std::printf("  chain through pcscd, unbounded (pcsc_timeout_ms=0) %9.1f   %6.1f per APDU\n", u, u / apdus.size());
    std::printf("  raw replay, same session calls                     %9.1f   %6.1f per APDU\n", s, s / apdus.size());
    std::printf("  raw replay, APDUs alone on open connections        %9.1f   %6.1f per APDU\n", a, a / apdus.size());
    std::printf("ratio chain / replay with session calls: bounded %.3f, unbounded %.3f (goal <= 1.02)\n", c / s,
                u / s);
    std::printf("ratio chain / APDUs alone: bounded %.3f, unbounded %.3f\n", c / a, u / a);
    status = 0;
  }
  kill(bridge, SIGTERM);
  waitpid(bridge, nullptr, 0);
  fs::current_path("/");
  fs::remove_all(folder);
  return status;
}

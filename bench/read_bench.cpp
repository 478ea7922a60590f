// Benchmark of a card read through the whole chain:
//   - heap allocations per CardReadCardInfo (goal: none in cardapp and readerdrv),
//   - the time of a read through cardapp -> readerdrv -> mt_32 -> simulator
//     against the same device operations sent straight into a simulated reader
//     built from the same profile, measured in the same run (goals: at most
//     1.05 times on the protected profiles, our layers' overhead, chain minus
//     direct, at most 2 us per read on every profile),
//   - instructions per read of both, from the processor's counter when there is one,
//   - the time it takes to load cardapp (with readerdrv, the device libraries and libgcrypt).
// Run from anywhere: it works in a temporary folder with its own configuration file.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "card_calls.h"
#include "device_api.h"
#include "replay_device.h"
#include "instruction_counter.h"
#include "library.h"
#include "profile_loader.h"
#include "replayed_read.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Reads made on each of the three paths before the timed rounds. Their times are dropped, but a
// failed one still marks the profile's row as failed.
constexpr int kWarmUp = 100;
constexpr int kReadsPerRound = 400;
// Must be at least 1, because Median indexes into its values. An odd number gives a true middle: 9
// / 2 = 4 picks the fifth of nine sorted values.
constexpr int kRounds = 9;

using ReadCardInfoFn = int32_t (*)(char*);

// The device stand-in, through the entry points the driver calls.
class StandInOperations final : public bench::ReplayDevice {
 public:
  // Looks each entry point up by name. The casts take their types from the declarations in
  // device_api.h, so a library whose functions differ from that header would be called wrongly
  // without any error here.
  explicit StandInOperations(plat::LibraryHandle mt) {
    open_ = reinterpret_cast<decltype(&::dev_open)>(plat::LookupSymbol(mt, "dev_open"));
    close_ = reinterpret_cast<decltype(&::dev_close)>(plat::LookupSymbol(mt, "dev_close"));
    activate_ = reinterpret_cast<decltype(&::rf_activate)>(plat::LookupSymbol(mt, "rf_activate"));
    transceive_ = reinterpret_cast<decltype(&::rf_transceive)>(plat::LookupSymbol(mt, "rf_transceive"));
    halt_ = reinterpret_cast<decltype(&::rf_halt_cpu)>(plat::LookupSymbol(mt, "rf_halt_cpu"));
    samReset_ = reinterpret_cast<decltype(&::sam_reset)>(plat::LookupSymbol(mt, "sam_reset"));
    samTransceive_ = reinterpret_cast<decltype(&::sam_transceive)>(plat::LookupSymbol(mt, "sam_transceive"));
  }
  // Has to be true before any operation is used, because the operations call through the pointers
  // without checking them.
  bool bound() const { return open_ && close_ && activate_ && transceive_ && halt_ && samReset_ && samTransceive_; }

  int32_t Open(int32_t port, int32_t baud) override { return open_(port, baud); }
  int32_t Close(int32_t h) override { return close_(h); }
  int32_t Activate(int32_t h, uint8_t* serial, uint8_t* answer, uint8_t* length) override {
    // The fixed 1 is the same argument that SimulatorOperations passes, so both ways ask the
    // device for the same work.
    return activate_(h, 1, serial, answer, length);
  }
  int32_t Transceive(int32_t h, const uint8_t* c, int32_t n, uint8_t* r, uint16_t* rn) override {
    return transceive_(h, c, n, r, rn);
  }
  int32_t HaltCard(int32_t h) override { return halt_(h); }
  int32_t PsamReset(int32_t h, int32_t slot, int32_t param, uint8_t* answer, uint8_t* length) override {
    return samReset_(h, slot, param, answer, length);
  }
  int32_t PsamTransceive(int32_t h, int32_t slot, const uint8_t* c, int32_t n, uint8_t* r, uint16_t* rn) override {
    return samTransceive_(h, slot, c, n, r, rn);
  }

 private:
  decltype(&::dev_open) open_ = nullptr;
  decltype(&::dev_close) close_ = nullptr;
  decltype(&::rf_activate) activate_ = nullptr;
  decltype(&::rf_transceive) transceive_ = nullptr;
  decltype(&::rf_halt_cpu) halt_ = nullptr;
  decltype(&::sam_reset) samReset_ = nullptr;
  decltype(&::sam_transceive) samTransceive_ = nullptr;
};

// A simulated reader of the bench's own, called directly: the backend alone.
class SimulatorOperations final : public bench::ReplayDevice {
 public:
  // Keeps only a reference: the reader must outlive this object. Bench holds both in one scope,
  // with the reader declared first.
  explicit SimulatorOperations(cardsim::SimulatedReader& reader) : r_(reader) {}
  int32_t Open(int32_t port, int32_t baud) override { return r_.DevOpen(port, baud); }
  int32_t Close(int32_t h) override { return r_.DevClose(h); }
  int32_t Activate(int32_t h, uint8_t* serial, uint8_t* answer, uint8_t* length) override {
    // The simulated reader wants the buffer's capacity, which ReplayDevice has no parameter for.
    // Every caller must therefore pass an answer buffer of at least kAnswerToResetSize bytes, as
    // the replayed read does.
    return r_.RfActivate(h, 1, serial, answer, devops::kAnswerToResetSize, length);
  }
  int32_t Transceive(int32_t h, const uint8_t* c, int32_t n, uint8_t* r, uint16_t* rn) override {
    // The same rule for responses: the buffer behind r must hold kResponseSize bytes, whatever
    // length the command expects.
    return r_.RfTransceive(h, c, n, r, devops::kResponseSize, rn);
  }
  int32_t HaltCard(int32_t h) override { return r_.RfHaltCpu(h); }
  int32_t PsamReset(int32_t h, int32_t slot, int32_t param, uint8_t* answer, uint8_t* length) override {
    return r_.SamReset(h, slot, param, answer, devops::kAnswerToResetSize, length);
  }
  int32_t PsamTransceive(int32_t h, int32_t slot, const uint8_t* c, int32_t n, uint8_t* r, uint16_t* rn) override {
    return r_.SamTransceive(h, slot, c, n, r, devops::kResponseSize, rn);
  }

 private:
  cardsim::SimulatedReader& r_;
};

// Averages over one call of Run; allRead turns false with the first failed read and stays so.
struct Measure {
  double microsPerRead = 0;
  double allocationsPerRead = 0;
  bool allRead = true;
};

// Times count calls of read as one span and divides, so the clock's own cost is spread over the
// whole run. The allocation counter is read outside the timed span. count must be above zero.
template <typename Read>
Measure Run(int count, Read read) {
  Measure m;
  long allocations = bench::AllocationCount();
  Clock::time_point start = Clock::now();
  // read() stands left of && so that it is called even after a failure. The other way round, the
  // remaining reads would be skipped while the averages were still divided by the full count.
  for (int i = 0; i < count; ++i) m.allRead = read() && m.allRead;
  Clock::time_point end = Clock::now();
  m.allocationsPerRead = static_cast<double>(bench::AllocationCount() - allocations) / count;
  m.microsPerRead = std::chrono::duration<double, std::micro>(end - start).count() / count;
  return m;
}

// Takes a copy, so sorting leaves the caller's vector in round order. For an even number of values
// it returns the upper of the two middle ones; an empty vector is not allowed.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// One line of the table. Times are medians in microseconds, the two ratios are medians of each
// round's own ratio, and the allocation figures are the highest round's average, not a median.
struct Row {
  std::string profile;
  double chain = 0, standIn = 0, direct = 0, ratio = 0, standInRatio = 0;
  double chainInstructions = 0, directInstructions = 0;  // per read; 0 without a counter
  double chainAllocations = 0, standInAllocations = 0;
  bool ok = true;
};

// Instructions per read over one round, or 0 without a counter.
template <typename Read>
double InstructionsPerRead(const bench::InstructionCounter& counter, Read read) {
  // 0 stands for "not measured" here, and the table prints it as 0.
  if (!counter.available()) return 0;
  const uint64_t start = counter.Read();
  // The results are ignored: failures were already gathered in the timed rounds that Bench runs
  // first.
  for (int i = 0; i < kReadsPerRound; ++i) read();
  return static_cast<double>(counter.Read() - start) / kReadsPerRound;
}

Row Bench(const fs::path& profile, ReadCardInfoFn readCardInfo, StandInOperations& standIn,
          const bench::InstructionCounter& counter) {
  Row row;
  row.profile = profile.filename().string();
  setenv("CARD_SIM_PROFILE", profile.c_str(), 1);
  std::string message;
  std::unique_ptr<cardsim::SimulatedReader> reader = cardsim::LoadReaderFile(profile.string(), &message);
  if (!reader) {
    std::fprintf(stderr, "read_bench: %s\n", message.c_str());
    row.ok = false;
    return row;
  }
  SimulatorOperations direct(*reader);
  char info[common::kCardTextAreaSize];
  auto chainRead = [&] { return readCardInfo(info) == 0; };
  auto standInRead = [&] { return bench::ReplayRead(standIn); };
  auto directRead = [&] { return bench::ReplayRead(direct); };

  row.ok = Run(kWarmUp, chainRead).allRead && Run(kWarmUp, standInRead).allRead && Run(kWarmUp, directRead).allRead;
  std::vector<double> chain, standInTimes, directTimes, ratios, standInRatios;
  for (int round = 0; round < kRounds; ++round) {
    Measure c = Run(kReadsPerRound, chainRead);
    Measure s = Run(kReadsPerRound, standInRead);
    Measure d = Run(kReadsPerRound, directRead);
    row.ok = row.ok && c.allRead && s.allRead && d.allRead;
    chain.push_back(c.microsPerRead);
    standInTimes.push_back(s.microsPerRead);
    directTimes.push_back(d.microsPerRead);
    ratios.push_back(c.microsPerRead / d.microsPerRead);
    standInRatios.push_back(s.microsPerRead / d.microsPerRead);
    row.chainAllocations = std::max(row.chainAllocations, c.allocationsPerRead);
    row.standInAllocations = std::max(row.standInAllocations, s.allocationsPerRead);
  }
  row.chainInstructions = InstructionsPerRead(counter, chainRead);
  row.directInstructions = InstructionsPerRead(counter, directRead);
  row.chain = Median(chain);
  row.standIn = Median(standInTimes);
  row.direct = Median(directTimes);
  row.ratio = Median(ratios);
  row.standInRatio = Median(standInRatios);
  return row;
}

}  // namespace

int main() {
  // The profiles are looked up beside the program, so the folder it is started from does not
  // matter. This path must be taken as absolute before the working folder changes.
  fs::path programDir = fs::read_symlink("/proc/self/exe").parent_path();
  // The process id keeps two benchmarks running at once out of each other's folder.
  fs::path work = fs::temp_directory_path() / ("read_bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  fs::current_path(work);
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file. That has to happen before its time is set back below, or the late write would make it
  // look new again.
  std::ofstream(work / "CardReader_QK.INI")
      << "[dllname_config]\ndllname=libreaderdrv.so\n[reader_config]\npsamid=1\nsipsamid=1\n";
  // As an installed configuration is, the file was written long before the
  // reads: the profile reader keeps only files that have settled.
  const auto written = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  fs::last_write_time(work / "CardReader_QK.INI", written);
  // Creating the file also renewed the folder's own time, so that is set back too, after the last
  // change inside it.
  fs::last_write_time(work, written);
  // A value inherited from the caller's shell must not reach the libraries, so it is removed
  // before they are loaded.
  unsetenv("CARD_DEVICE_BACKEND");
  setenv("CARD_SIM_PROFILE", (programDir / "profiles" / "city-card-protected.json").c_str(), 1);

  // The load is measured first of all: opening libmt_32.so earlier would already have brought in
  // part of what this figure is meant to include.
  long loadAllocations = bench::AllocationCount();
  Clock::time_point loadStart = Clock::now();
  plat::LibraryHandle card = plat::OpenLibrary("libcardapp.so");
  double loadMillis = std::chrono::duration<double, std::milli>(Clock::now() - loadStart).count();
  loadAllocations = bench::AllocationCount() - loadAllocations;
  auto readCardInfo = reinterpret_cast<ReadCardInfoFn>(plat::LookupSymbol(card, "CardReadCardInfo"));
  // Already loaded by the driver: the same instance the chain uses.
  plat::LibraryHandle mt = plat::OpenLibrary("libmt_32.so");
  StandInOperations standIn(mt);
  // Checked before the first Bench, which calls through all of these pointers.
  if (readCardInfo == nullptr || !standIn.bound()) {
    std::fprintf(stderr, "read_bench: the card library or the device stand-in could not be loaded\n");
    return 1;
  }

  std::printf(
      "Card reads through cardapp -> readerdrv -> mt_32 -> simulator (chain), the same device\n"
      "operations sent to mt_32 (stand-in) and straight into a simulated reader (direct);\n"
      "medians of %d rounds of %d reads.\n\n",
      kRounds, kReadsPerRound);
  const bench::InstructionCounter counter;
  std::printf("%-27s %9s %9s %9s %7s %9s %9s %12s %9s %12s %12s %12s\n", "profile", "chain us", "stand-in", "direct",
              "ratio", "stand-in", "overhead", "allocs/read", "stand-in", "card+driver", "instr chain", "instr direct");
  // Only ok, whether the reads worked, decides the exit status. The two goals are just reported,
  // so a slow machine does not make the program fail.
  bool ok = true;
  bool ratioMet = true;
  bool overheadMet = true;
  for (const char* name : {"city-card-open.json", "city-card-protected.json", "social-security-card.json"}) {
    Row r = Bench(programDir / "profiles" / name, readCardInfo, standIn, counter);
    ok = ok && r.ok;
    // Difference of the two medians: 41.5 us for the chain and 40.0 us direct leave 1.5 us, within
    // the goal of 2.
    const double overhead = r.chain - r.direct;
    // The ratio goal is for the profiles whose reads authenticate with a PSAM.
    if (std::string(name) != "city-card-open.json") ratioMet = ratioMet && r.ratio <= 1.05;
    overheadMet = overheadMet && overhead <= 2.0;
    std::printf("%-27s %9.2f %9.2f %9.2f %7.3f %9.3f %9.2f %12.2f %9.2f %12.2f %12.0f %12.0f%s\n", r.profile.c_str(),
                r.chain, r.standIn, r.direct, r.ratio, r.standInRatio, overhead, r.chainAllocations,
                r.standInAllocations, r.chainAllocations - r.standInAllocations, r.chainInstructions,
                r.directInstructions, r.ok ? "" : "  (reads failed)");
  }
  std::printf(
      "\nratio = chain / direct, then stand-in / direct; overhead = chain - direct, in us per read;\n"
      "allocations per read: the whole chain, the stand-in alone, and their difference, the card\n"
      "library and the driver; instructions per read of the chain and of the direct reads.\n");
  std::printf("goal: chain <= 1.05 x direct on the protected profiles: %s\n", ratioMet ? "met" : "NOT met");
  std::printf("goal: overhead <= 2 us per read on every profile: %s\n", overheadMet ? "met" : "NOT met");
  std::printf("goal: no allocation per read in the card library and the driver: see card+driver\n");
  if (!counter.available())
    std::printf(
        "instructions per read: no processor counter here (%s); a deterministic count:\n"
        "  valgrind --tool=callgrind --toggle-collect=CardReadCardInfo %s\n"
        "  (Ir of the collected part divided by the %d chain reads of each profile)\n",
        counter.reason().c_str(), (programDir / "read_bench").c_str(), kWarmUp + kRounds * kReadsPerRound);
  std::printf("loading cardapp (with readerdrv, mt_32, mthy_32, libgcrypt): %.2f ms, %ld allocations\n", loadMillis,
              loadAllocations);

  // Only after the last read: readCardInfo and the pointers in standIn lead into these libraries
  // and must not be called from here on.
  plat::CloseLibrary(mt);
  plat::CloseLibrary(card);
  // Steps out of the work folder before deleting it. The error_code form keeps a failed clean-up
  // from throwing, so it cannot change the exit status.
  fs::current_path(programDir);
  std::error_code ignored;
  fs::remove_all(work, ignored);
  return ok ? 0 : 1;
}

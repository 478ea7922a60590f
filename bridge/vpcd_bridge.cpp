// vpcd_bridge: puts the simulated reader's card and PSAM behind two virtual
// PC/SC readers, so that the pcsc backend can be tested end to end through a
// real pcscd. The card connects to the virtual-reader driver's first port,
// the PSAM to its second; no card in the profile's field, no connection.
//
//   vpcd_bridge --profile FILE [--host 127.0.0.1] [--card-port 35963]
//               [--psam-port 35964] [--psam-slot 0] [--card-back-after-ms 1000]
//               [--mute-card-after N] [--mute-psam-after N] [--log FILE]
//
// When the profile's fault takes the card away, the card's connection
// closes (pcscd sees the card leave) and comes back after the given time,
// the fault spent. With --mute-card-after (--mute-psam-after), the card (the
// PSAM) stops answering after N commands and never answers again. A
// connection that pcscd closes (the daemon stopped) is made again once the
// virtual readers listen again. --log writes every message from the virtual
// readers, one a line ("card 00A4..." or "psam ctrl 1"), for the benchmark's
// replay. It runs until it is terminated.
#include <poll.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "profile_loader.h"
#include "simulated_side.h"
#include "vpcd_link.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  const char* profile = nullptr;
  const char* host = "127.0.0.1";
  int cardPort = 35963;
  int psamPort = 35964;
  int psamSlot = 0;
  int cardBackAfterMs = 1000;
  long muteCardAfter = -1;
  long mutePsamAfter = -1;
  const char* log = nullptr;
};

volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

bool ParseOptions(int argc, char** argv, Options* o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i];
    const char* value = argv[i + 1];
    if (key == "--profile") o->profile = value;
    else if (key == "--host") o->host = value;
    else if (key == "--card-port") o->cardPort = std::atoi(value);
    else if (key == "--psam-port") o->psamPort = std::atoi(value);
    else if (key == "--psam-slot") o->psamSlot = std::atoi(value);
    else if (key == "--card-back-after-ms") o->cardBackAfterMs = std::atoi(value);
    else if (key == "--mute-card-after") o->muteCardAfter = std::atol(value);
    else if (key == "--mute-psam-after") o->mutePsamAfter = std::atol(value);
    else if (key == "--log") o->log = value;
    else return false;
  }
  return o->profile != nullptr && argc % 2 == 1;
}

constexpr int kConnectWaitMs = 10000;

void Log(FILE* log, const char* link, const uint8_t* body, size_t length) {
  if (log == nullptr) return;
  if (length == 1) {
    std::fprintf(log, "%s ctrl %u\n", link, body[0]);
  } else {
    std::fprintf(log, "%s ", link);
    for (size_t i = 0; i < length; ++i) std::fprintf(log, "%02X", body[i]);
    std::fputc('\n', log);
  }
  std::fflush(log);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, &o)) {
    std::fprintf(stderr, "usage: vpcd_bridge --profile FILE [--host H] [--card-port P] [--psam-port P] "
                         "[--psam-slot S] [--card-back-after-ms MS] [--mute-card-after N] [--mute-psam-after N] "
                         "[--log FILE]\n");
    return 2;
  }
  signal(SIGTERM, OnSignal);
  signal(SIGINT, OnSignal);
  signal(SIGPIPE, SIG_IGN);

  std::string message;
  std::unique_ptr<cardsim::SimulatedReader> reader = cardsim::LoadReaderFile(o.profile, &message);
  if (!reader) {
    std::fprintf(stderr, "vpcd_bridge: %s\n", message.c_str());
    return 1;
  }
  int32_t handle = reader->DevOpen(reader->port(), 115200);
  if (handle <= 0) {
    std::fprintf(stderr, "vpcd_bridge: the simulated reader does not open\n");
    return 1;
  }
  bridge::SimulatedSide side(*reader, handle, o.psamSlot);
  bridge::VpcdLink card;
  bridge::VpcdLink psam;
  const bool cardInField = side.CardPresent();
  const bool psamInSlot = side.PsamPresent();
  if (cardInField && !card.Connect(o.host, static_cast<uint16_t>(o.cardPort), kConnectWaitMs)) {
    std::fprintf(stderr, "vpcd_bridge: nothing listens on %s:%d for the card\n", o.host, o.cardPort);
    return 1;
  }
  if (psamInSlot && !psam.Connect(o.host, static_cast<uint16_t>(o.psamPort), kConnectWaitMs)) {
    std::fprintf(stderr, "vpcd_bridge: nothing listens on %s:%d for the PSAM\n", o.host, o.psamPort);
    return 1;
  }

  FILE* log = o.log != nullptr ? std::fopen(o.log, "w") : nullptr;
  static uint8_t body[bridge::kLongestMessage];
  static uint8_t answer[bridge::kLongestMessage];
  long cardCommands = 0;
  long psamCommands = 0;
  bool cardAway = false;
  Clock::time_point cardBack{};
  while (!g_stop) {
    if (cardAway && Clock::now() >= cardBack) {
      // The card returns, its fault spent.
      reader->faults().profile().cardRemovedAfterCommands = -1;
      reader->PutCardBack();
      cardAway = !(side.CardPresent() && card.Connect(o.host, static_cast<uint16_t>(o.cardPort), kConnectWaitMs));
    }
    // A connection the daemon closed: tried again at every turn until it listens again.
    if (cardInField && !cardAway && !card.connected()) card.Connect(o.host, static_cast<uint16_t>(o.cardPort), 0);
    if (psamInSlot && !psam.connected()) psam.Connect(o.host, static_cast<uint16_t>(o.psamPort), 0);
    pollfd fds[2] = {{card.fd(), POLLIN, 0}, {psam.fd(), POLLIN, 0}};
    if (poll(fds, 2, 50) <= 0) continue;
    size_t length = 0;
    size_t answerLength = 0;
    if (fds[0].revents != 0) {
      if (!card.Receive(body, sizeof body, &length)) {
        card.Close();
        continue;
      }
      Log(log, "card", body, length);
      bool apdu = length > 1;
      if (apdu && o.muteCardAfter >= 0 && ++cardCommands > o.muteCardAfter) continue;  // never answers
      bridge::SimulatedSide::Outcome outcome = side.CardMessage(body, length, answer, sizeof answer, &answerLength);
      if (outcome == bridge::SimulatedSide::Outcome::CardGone) {
        card.Close();
        cardAway = true;
        cardBack = Clock::now() + std::chrono::milliseconds(o.cardBackAfterMs);
      } else if (outcome == bridge::SimulatedSide::Outcome::Reply) {
        card.Send(answer, answerLength);
      }
    }
    if (fds[1].revents != 0) {
      if (!psam.Receive(body, sizeof body, &length)) {
        psam.Close();
        continue;
      }
      Log(log, "psam", body, length);
      if (length > 1 && o.mutePsamAfter >= 0 && ++psamCommands > o.mutePsamAfter) continue;  // never answers
      if (side.PsamMessage(body, length, answer, sizeof answer, &answerLength) ==
          bridge::SimulatedSide::Outcome::Reply)
        psam.Send(answer, answerLength);
    }
  }
  reader->DevClose(handle);
  if (log != nullptr) std::fclose(log);
  return 0;
}

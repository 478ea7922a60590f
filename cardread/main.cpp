// Reads the citizen card on the reader through the card library and prints
// the holder's six fields, or a QR code, or the message of a result code, in
// UTF-8, as labelled lines or as JSON, with an exit status that tells scripts
// what kind of outcome it was. See UsageText() for the options.
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "card_library.h"
#include "card_watch.h"
#include "configuration.h"
#include "console.h"
#include "environment.h"
#include "exit_status.h"
#include "load_failure_hint.h"
#include "options.h"
#include "output.h"
#include "stop_request.h"

namespace {

using namespace cardread;
using common::CardCalls;

void Err(const std::string& line) { plat::WriteText(plat::Stream::Error, line + "\n"); }

int Failed(const CardCalls& card, int32_t code, bool json) {
  char message[CARD_MESSAGE_SIZE + 16] = {};
  card.getErrMessage(code, message);
  PrintFailure(code, message, json);
  if (code == CARD_E_LIBRARY_LOAD) Err(LoadFailureHint());
  return ExitStatusOf(code);
}

// Larger than the longest line, so that a library that wrote more would
// still leave a terminated text here.
using HolderLineArea = char[500];

std::string_view LineIn(const HolderLineArea& info) { return std::string_view(info, strnlen(info, sizeof info)); }

// With waitSeconds, an empty field is read again at the watch interval until
// a card is laid on or the time is over.
int ReadCard(const CardCalls& card, bool json, int waitSeconds) {
  HolderLineArea info = {};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  int32_t result = card.readCardInfo(info);
  while (common::IsNoCard(result) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(common::kCardWatchInterval);
    result = card.readCardInfo(info);
  }
  if (result != 0) return Failed(card, result, json);
  // A line that does not split breaks the library's promise: a library error.
  return PrintHolder(LineIn(info), json) ? kExitRead : kExitReaderError;
}

// One JSON line for each card laid on (or each read that fails), until a stop
// is requested: a stop ends the wait between reads, never a read.
int Watch(const CardCalls& card) {
  common::CardPresence presence;
  do {
    HolderLineArea info = {};
    const int32_t result = card.readCardInfo(info);
    switch (presence.Next(result, LineIn(info))) {
      case common::CardEvent::kRead:
        PrintHolder(LineIn(info), true);
        break;
      case common::CardEvent::kReadFailed: {
        char message[CARD_MESSAGE_SIZE + 16] = {};
        card.getErrMessage(result, message);
        PrintFailure(result, message, true);
        break;
      }
      default:
        break;
    }
  } while (!plat::WaitForStopRequest(common::kCardWatchInterval));
  return kExitRead;
}

int ReadQrCode(const CardCalls& card, bool json) {
  char text[CARD_QR_TEXT_SIZE + 1] = {};
  const int32_t result = card.getQrInfo(CARD_QR_SCAN_PARAM, text);
  if (result != 0) return Failed(card, result, json);
  PrintQrText(text, json);
  return kExitRead;
}

int ShowMessage(const CardCalls& card, int32_t code, bool json) {
  char message[CARD_MESSAGE_SIZE + 16] = {};
  card.getErrMessage(code, message);
  PrintMessage(code, message, json);
  return kExitRead;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, &options, &error)) {
    Err("cardread: " + error + " (see cardread --help)");
    return kExitUsage;
  }
  if (options.action == Options::Action::Help) {
    plat::WriteText(plat::Stream::Output, UsageText());
    return kExitRead;
  }
  if (options.action == Options::Action::Version) {
    plat::WriteText(plat::Stream::Output, std::string("cardread ") + CARD_VERSION + "\n");
    return kExitRead;
  }
  if (!options.configFile.empty() && !UseConfigurationFile(options.configFile, &error)) {
    Err("cardread: " + error);
    return kExitUsage;
  }
  // The libraries read the trace setting when they are loaded.
  if (!options.traceLevels.empty()) plat::SetEnvironmentValue("CARD_TRACE", options.traceLevels.c_str());
  // Before the libraries start any thread of theirs.
  if (options.action == Options::Action::Watch) plat::CatchStopRequests();

  const common::CardLibrary library;
  if (!library.loaded()) {
    Err(common::LibraryNotLoaded("cardread"));
    Err(LoadFailureHint());
    return kExitReaderError;
  }
  switch (options.action) {
    case Options::Action::ReadQr:
      return ReadQrCode(library.calls(), options.json);
    case Options::Action::Message:
      return ShowMessage(library.calls(), options.code, options.json);
    case Options::Action::Watch:
      return Watch(library.calls());
    default:
      return ReadCard(library.calls(), options.json, options.waitSeconds);
  }
}

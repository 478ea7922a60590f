/*
 * Carries card steps to a session with a time limit and replaces that session when a call fails to
 * come back. Carry first looks for the request's reader among the given-up sessions, then opens a
 * session if there is none, and runs the step through Run. A session that overruns moves into
 * givenUp_ and leaves session_ null, which makes the next Open build another.
 */
#include "session_keeper.h"

#include <cstdio>
#include <cstring>

namespace device {
namespace pcsc {
namespace {

// The steps whose success Carry remembers, and the only ones it answers from memory for a stuck
// reader.
bool Finds(Step step) { return step == Step::Activate || step == Step::Find; }

}  // namespace

SessionKeeper::SessionKeeper(Functions& functions, const PcscSettings& settings)
    : functions_(functions), settings_(settings), session_(std::make_unique<BoundedSession>(functions, settings)) {}

void SessionKeeper::Report(const char* message) {
  // Once per distinct message, not at every open.
  if (std::strcmp(message, lastReport_.data()) == 0) return;
  std::snprintf(lastReport_.data(), lastReport_.size(), "%s", message);
  std::fprintf(stderr, "device stand-in: %s\n", message);
}

void SessionKeeper::DropEnded() {
  for (GivenUp& g : givenUp_)
    if (g.session && !g.session->Stuck()) g = GivenUp();  // its call returned and it has ended
}

// The pointer leads into givenUp_, so it holds only until DropEnded next clears that place.
const SessionKeeper::GivenUp* SessionKeeper::StuckOn(const char* reader) {
  DropEnded();
  // Sessions stuck in Open or LetGo are kept under an empty name; without this test a channel with
  // no reader would match them.
  if (reader[0] == '\0') return nullptr;
  for (const GivenUp& g : givenUp_)
    if (g.session && std::strcmp(g.reader.data(), reader) == 0) return &g;
  return nullptr;
}

bool SessionKeeper::Run(const CardRequest& request, CardAnswer* answer) {
  if (session_->Run(request, answer)) return true;
  // A free place exists here: Open creates a session only when one is free, and only a give-up
  // fills it.
  for (GivenUp& g : givenUp_) {
    if (g.session) continue;
    g.session = std::move(session_);
    bool onReader = request.step != Step::Open && request.step != Step::LetGo;
    g.reader = onReader ? readers_[request.channel] : ReaderName{};
    // Stuck in an exchange, the card had answered its activation: it counts as still there.
    g.found = request.step == Step::Exchange ? activations_[request.channel] : Activation{};
    break;
  }
  session_.reset();
  return false;
}

Result SessionKeeper::Open() {
  if (!session_) {
    DropEnded();
    bool room = false;
    for (const GivenUp& g : givenUp_) room = room || !g.session;
    // Every place taken by a stuck call: PC/SC itself hangs; start nothing more.
    if (!room) return kTimeout;
    session_ = std::make_unique<BoundedSession>(functions_, settings_);
    // The old session's answers no longer apply; the one a stuck reader needs was copied into its
    // GivenUp.
    activations_ = {};
  }
  CardRequest request;
  request.step = Step::Open;
  CardAnswer answer;
  if (!Run(request, &answer)) return kTimeout;
  readers_ = answer.readers;
  if (answer.message[0] != '\0') Report(answer.message.data());
  return answer.result;
}

Result SessionKeeper::Carry(const CardRequest& request, CardAnswer* answer) {
  if (const GivenUp* stuck = StuckOn(readers_[request.channel].data())) {
    // After a stuck Exchange, Activate returns the saved answer while another Exchange gets
    // kTimeout; after a stuck Activate, found is not valid and both get kTimeout.
    if (!Finds(request.step) || !stuck->found.valid) return kTimeout;
    std::memcpy(answer->bytes.data(), stuck->found.atr.data(), stuck->found.atrLength);
    answer->length = stuck->found.atrLength;
    answer->serial = stuck->found.serial;
    return kSuccess;
  }
  if (!session_) {
    Result opened = Open();
    if (opened != kSuccess) return opened;
  }
  if (!Run(request, answer)) return kTimeout;
  if (Finds(request.step) && answer->result == kSuccess) {
    Activation& a = activations_[request.channel];
    a.atrLength = answer->length < a.atr.size() ? answer->length : a.atr.size();
    std::memcpy(a.atr.data(), answer->bytes.data(), a.atrLength);
    a.serial = answer->serial;
    a.valid = true;
  }
  return answer->result;
}

// The result is dropped, but a call that overruns still gives the session up, under an empty
// reader name.
void SessionKeeper::LetGo() {
  if (!session_) return;
  CardRequest request;
  request.step = Step::LetGo;
  CardAnswer answer;
  Run(request, &answer);
}

}  // namespace pcsc
}  // namespace device

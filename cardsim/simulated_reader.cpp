/*
 * Build assembles the devices from a profile, and the open calls then hand out handles. The first
 * handle opened while none is open starts a session, which resets the devices' session state.
 * Calls on a reader handle pass through Admit before their action runs.
 */
#include "simulated_reader.h"

namespace cardsim {

SimulatedReader::SimulatedReader(const ReaderProfile& profile)
    : port_(profile.port),
      faults_(profile.faults),
      pinPad_(profile.pinPad),
      idCard_(profile.idCard),
      readerCode_(profile.readerCode),
      scanner_(profile.scanner) {}

std::unique_ptr<SimulatedReader> SimulatedReader::Build(const ReaderProfile& profile, BuildError* error) {
  std::unique_ptr<SimulatedReader> reader(new SimulatedReader(profile));
  // A citizen card takes precedence: a memory card in the same profile is placed only when there
  // is none.
  if (profile.card) {
    auto image = std::make_unique<CardImage>();
    if (!PersonaliseCard(*profile.card, profile.masterKeys, image.get(), error)) {
      // Makes the field name relative to the whole profile: "x" becomes "card.x".
      error->field = "card." + error->field;
      return nullptr;
    }
    reader->field_.PlaceCitizenCard(std::move(image));
  } else if (profile.memoryCard) {
    reader->field_.PlaceMemoryCard(*profile.memoryCard);
  }
  for (const PsamProfile& psam : profile.psams) reader->slots_.Insert(psam);
  reader->StartSession();
  return reader;
}

// ---- handles and sessions -------------------------------------------------------

bool SimulatedReader::HasOpenHandles() const { return handles_.AnyOpen(); }

int32_t SimulatedReader::NewHandle(HandleKind kind) {
  if (handles_.Full(kind)) return devops::kOpenRefused;
  // This has to come before Open, since afterwards AnyOpen would be true and no session would
  // start. A full table is refused earlier, without touching any state.
  if (!handles_.AnyOpen()) StartSession();
  return handles_.Open(kind);
}

void SimulatedReader::StartSession() {
  faults_.StartSession();
  field_.StartSession();
  slots_.StartSession();
  pinPad_.StartSession();
}

// The handle is checked first, so a call with an unknown handle does not reach the fault plan.
int32_t SimulatedReader::Admit(int32_t handle, Operation op) {
  if (!handles_.Holds(HandleKind::Reader, handle)) return devops::status::kNoDevice;
  if (faults_.Fails(op)) return devops::status::kInjectedFault;
  return devops::status::kOk;
}

void SimulatedReader::TakeCardAway() { field_.TakeCardAway(); }

void SimulatedReader::PutCardBack() { field_.PutCardBack(); }

// ---- reader and beeper ---------------------------------------------------------------

int32_t SimulatedReader::DevOpen(int32_t port, int32_t) {
  if (faults_.Fails(Operation::DevOpen)) return devops::kOpenRefused;
  if (port != port_) return devops::kOpenRefused;
  return NewHandle(HandleKind::Reader);
}

// An injected fault returns before the action, so the handle stays open and the session goes on.
int32_t SimulatedReader::DevClose(int32_t handle) {
  return Admitted(handle, Operation::DevClose, [&] {
    handles_.Close(HandleKind::Reader, handle);
    return devops::status::kOk;
  });
}

int32_t SimulatedReader::DevBeep(int32_t handle, int32_t, int32_t, int32_t) {
  return Admitted(handle, Operation::DevBeep, [&] {
    // Adds one for each admitted call, whatever count the caller passes; a new session does not
    // clear it.
    ++beeps_;
    return devops::status::kOk;
  });
}

}  // namespace cardsim

#include "simulated_reader.h"

#include <cstring>

namespace cardsim {
namespace {

int32_t PadStatus(PadResult result) {
  switch (result) {
    case PadResult::Done:
      return status::kOk;
    case PadResult::Cancelled:
      return status::kCancelled;
    case PadResult::TimedOut:
      return status::kTimedOut;
    default:
      return status::kRefused;
  }
}

int32_t Outcome(bool done) { return done ? status::kOk : status::kRefused; }

// Copies a NUL-terminated text into a QR text area, cut to fit.
void CopyQrText(const std::string& code, char* text) {
  size_t n = code.size() < kQrTextSize - 1 ? code.size() : kQrTextSize - 1;
  std::memcpy(text, code.data(), n);
  text[n] = '\0';
}

}  // namespace

SimulatedReader::SimulatedReader(const ReaderProfile& profile)
    : port_(profile.port),
      faults_(profile.faults),
      pinPad_(profile.pinPad),
      idCard_(profile.idCard),
      readerCode_(profile.readerCode),
      scanner_(profile.scanner) {}

std::unique_ptr<SimulatedReader> SimulatedReader::Build(const ReaderProfile& profile, BuildError* error) {
  std::unique_ptr<SimulatedReader> reader(new SimulatedReader(profile));
  if (profile.card) {
    reader->cardImage_ = std::make_unique<CardImage>();
    if (!PersonaliseCard(*profile.card, profile.masterKeys, reader->cardImage_.get(), error)) {
      error->field = "card." + error->field;
      return nullptr;
    }
    reader->cardOs_ = std::make_unique<CitizenCardOs>(*reader->cardImage_);
  } else if (profile.memoryCard) {
    reader->memoryCard_ = std::make_unique<MemoryCard>(*profile.memoryCard);
  }
  for (const PsamProfile& psam : profile.psams) {
    Slot& slot = reader->slots_[static_cast<size_t>(psam.slot)];
    slot.image = std::make_unique<PsamImage>(BuildPsam(psam));
    slot.os = std::make_unique<PsamOs>(*slot.image);
  }
  reader->StartSession();
  return reader;
}

// ---- handles and sessions -------------------------------------------------------

bool SimulatedReader::ReaderHandle(int32_t handle) const {
  for (int32_t h : readerHandles_)
    if (h != 0 && h == handle) return true;
  return false;
}

bool SimulatedReader::ScannerHandle(int32_t handle) const {
  for (int32_t h : scannerHandles_)
    if (h != 0 && h == handle) return true;
  return false;
}

bool SimulatedReader::HasOpenHandles() const {
  for (size_t i = 0; i < kHandleCount; ++i)
    if (readerHandles_[i] != 0 || scannerHandles_[i] != 0) return true;
  return false;
}

int32_t SimulatedReader::NewHandle(std::array<int32_t, kHandleCount>* table) {
  for (int32_t& slot : *table) {
    if (slot != 0) continue;
    if (!HasOpenHandles()) StartSession();
    do {
      lastHandle_ = lastHandle_ >= 0x7FFF ? 1 : lastHandle_ + 1;
    } while (ReaderHandle(lastHandle_) || ScannerHandle(lastHandle_));
    slot = lastHandle_;
    return slot;
  }
  return kOpenRefused;
}

void SimulatedReader::StartSession() {
  faults_.StartSession();
  cardInField_ = cardOs_ != nullptr || memoryCard_ != nullptr;
  field_ = cardInField_ ? FieldState::Idle : FieldState::Empty;
  cardCommands_ = 0;
  if (cardOs_) cardOs_->Reset();
  if (memoryCard_) memoryCard_->Deselect();
  for (Slot& slot : slots_) {
    slot.powered = false;
    if (slot.os) slot.os->Reset();
  }
  pinPad_.StartSession();
}

int32_t SimulatedReader::Admit(int32_t handle, Operation op) {
  if (!ReaderHandle(handle)) return status::kNoDevice;
  if (faults_.Fails(op)) return status::kInjectedFault;
  return status::kOk;
}

void SimulatedReader::TakeCardAway() {
  cardInField_ = false;
  field_ = FieldState::Empty;
}

void SimulatedReader::PutCardBack() {
  cardInField_ = cardOs_ != nullptr || memoryCard_ != nullptr;
  field_ = cardInField_ ? FieldState::Idle : FieldState::Empty;
}

// ---- reader ---------------------------------------------------------------------

int32_t SimulatedReader::Open(int32_t port, int32_t) {
  if (faults_.Fails(Operation::DevOpen)) return kOpenRefused;
  if (port != port_) return kOpenRefused;
  return NewHandle(&readerHandles_);
}

int32_t SimulatedReader::Close(int32_t handle) {
  if (int32_t s = Admit(handle, Operation::DevClose); s != status::kOk) return s;
  for (int32_t& h : readerHandles_)
    if (h == handle) h = 0;
  return status::kOk;
}

int32_t SimulatedReader::Beep(int32_t handle, int32_t, int32_t, int32_t) {
  if (int32_t s = Admit(handle, Operation::DevBeep); s != status::kOk) return s;
  ++beeps_;
  return status::kOk;
}

// ---- contactless field -------------------------------------------------------------

int32_t SimulatedReader::RfActivate(int32_t handle, int32_t mode, uint8_t* serial, uint8_t* answer,
                                    size_t answerCapacity, uint8_t* answerLength) {
  if (int32_t s = Admit(handle, Operation::RfActivate); s != status::kOk) return s;
  if (serial == nullptr || answer == nullptr || answerLength == nullptr) return status::kBadArgument;
  if (!cardInField_) return status::kNoCard;
  // Mode 0 wakes only idle cards; any other mode wakes halted ones too.
  if (field_ == FieldState::Halted && mode == 0) return status::kNoCard;
  if (!cardOs_) return status::kCardNotReady;  // a memory card has no command interface
  const std::vector<uint8_t>& atr = cardImage_->atr;
  if (atr.size() > answerCapacity || atr.size() > 255) return status::kBadArgument;
  std::memset(serial, 0, kSerialSize);
  std::memcpy(serial, cardImage_->uid.data(), cardImage_->uid.size());
  std::memcpy(answer, atr.data(), atr.size());
  *answerLength = static_cast<uint8_t>(atr.size());
  cardOs_->Reset();
  field_ = FieldState::Active;
  return status::kOk;
}

size_t SimulatedReader::SendBack(Interface target, uint8_t ins, const ResponseApdu& answer, uint8_t* response,
                                 size_t capacity) {
  size_t limit = capacity < kMaxResponseLength ? capacity : kMaxResponseLength;
  size_t data = faults_.AnswerLength(target, ins, answer.dataLength(), limit - 2);
  size_t kept = data < answer.dataLength() ? data : answer.dataLength();
  std::memcpy(response, answer.data(), kept);
  std::memset(response + kept, 0, data - kept);
  response[data] = static_cast<uint8_t>(answer.status() >> 8);
  response[data + 1] = static_cast<uint8_t>(answer.status());
  return data + 2;
}

int32_t SimulatedReader::RfTransceive(int32_t handle, const uint8_t* command, int32_t commandLength, uint8_t* response,
                                      size_t responseCapacity, uint16_t* responseLength) {
  if (int32_t s = Admit(handle, Operation::RfTransceive); s != status::kOk) return s;
  if (command == nullptr || response == nullptr || responseLength == nullptr || responseCapacity < 2)
    return status::kBadArgument;
  if (commandLength <= 0 || commandLength > kLongestCommand) return status::kBadArgument;
  if (!cardInField_) return status::kNoCard;
  if (field_ != FieldState::Active || !cardOs_) return status::kCardNotReady;
  int removal = faults_.profile().cardRemovedAfterCommands;
  if (removal >= 0 && ++cardCommands_ > removal) {
    TakeCardAway();
    return status::kNoCard;
  }
  ResponseApdu answer;
  cardOs_->Process(command, static_cast<size_t>(commandLength), &answer);
  uint8_t ins = commandLength >= 2 ? command[1] : 0;
  *responseLength = static_cast<uint16_t>(SendBack(Interface::Card, ins, answer, response, responseCapacity));
  return status::kOk;
}

int32_t SimulatedReader::RfHaltCpu(int32_t handle) {
  if (int32_t s = Admit(handle, Operation::RfHaltCpu); s != status::kOk) return s;
  if (!cardInField_) return status::kNoCard;
  if (field_ != FieldState::Active) return status::kCardNotReady;
  field_ = FieldState::Halted;
  return status::kOk;
}

int32_t SimulatedReader::RfFind(int32_t handle, int32_t mode, uint8_t* serial) {
  if (int32_t s = Admit(handle, Operation::RfFind); s != status::kOk) return s;
  if (serial == nullptr) return status::kBadArgument;
  if (!cardInField_ || (field_ == FieldState::Halted && mode == 0)) return status::kNoCard;
  const std::vector<uint8_t>& uid = cardOs_ ? cardImage_->uid : memoryCard_->uid();
  std::memset(serial, 0, kSerialSize);
  std::memcpy(serial, uid.data(), uid.size() < kSerialSize ? uid.size() : kSerialSize);
  if (memoryCard_) memoryCard_->Deselect();
  field_ = FieldState::Found;
  return status::kOk;
}

int32_t SimulatedReader::RfHalt(int32_t handle) {
  if (int32_t s = Admit(handle, Operation::RfHalt); s != status::kOk) return s;
  if (!cardInField_) return status::kNoCard;
  if (memoryCard_) memoryCard_->Deselect();
  field_ = FieldState::Halted;
  return status::kOk;
}

// ---- contact slots -------------------------------------------------------------------

SimulatedReader::Slot* SimulatedReader::SlotAt(int32_t slot) {
  if (slot < 0 || slot >= kSlotCount) return nullptr;
  return &slots_[static_cast<size_t>(slot)];
}

int32_t SimulatedReader::SamReset(int32_t handle, int32_t slot, int32_t, uint8_t* answer, size_t answerCapacity,
                                  uint8_t* answerLength) {
  if (int32_t s = Admit(handle, Operation::SamReset); s != status::kOk) return s;
  Slot* target = SlotAt(slot);
  if (target == nullptr || answer == nullptr || answerLength == nullptr) return status::kBadArgument;
  if (!target->os) return status::kNoCard;
  const std::vector<uint8_t>& atr = target->image->atr;
  if (atr.size() > answerCapacity || atr.size() > 255) return status::kBadArgument;
  std::memcpy(answer, atr.data(), atr.size());
  *answerLength = static_cast<uint8_t>(atr.size());
  target->os->Reset();
  target->powered = true;
  return status::kOk;
}

int32_t SimulatedReader::SamTransceive(int32_t handle, int32_t slot, const uint8_t* command, int32_t commandLength,
                                       uint8_t* response, size_t responseCapacity, uint16_t* responseLength) {
  if (int32_t s = Admit(handle, Operation::SamTransceive); s != status::kOk) return s;
  Slot* target = SlotAt(slot);
  if (target == nullptr || command == nullptr || response == nullptr || responseLength == nullptr ||
      responseCapacity < 2)
    return status::kBadArgument;
  if (commandLength <= 0 || commandLength > kLongestCommand) return status::kBadArgument;
  if (!target->os) return status::kNoCard;
  if (!target->powered) return status::kCardNotReady;
  ResponseApdu answer;
  target->os->Process(command, static_cast<size_t>(commandLength), &answer);
  uint8_t ins = commandLength >= 2 ? command[1] : 0;
  *responseLength = static_cast<uint16_t>(SendBack(Interface::Psam, ins, answer, response, responseCapacity));
  return status::kOk;
}

int32_t SimulatedReader::SamRelease(int32_t handle, int32_t slot) {
  if (int32_t s = Admit(handle, Operation::SamRelease); s != status::kOk) return s;
  Slot* target = SlotAt(slot);
  if (target == nullptr) return status::kBadArgument;
  target->powered = false;
  return status::kOk;
}

// ---- memory card -------------------------------------------------------------------------

int32_t SimulatedReader::MemoryCardReady() const {
  if (!cardInField_) return status::kNoCard;
  if (!memoryCard_ || field_ != FieldState::Found) return status::kCardNotReady;
  return status::kOk;
}

template <typename Action>
int32_t SimulatedReader::OnMemoryCard(int32_t handle, Operation op, Action action) {
  if (int32_t s = Admit(handle, op); s != status::kOk) return s;
  if (int32_t s = MemoryCardReady(); s != status::kOk) return s;
  return Outcome(action(*memoryCard_));
}

int32_t SimulatedReader::M1Authenticate(int32_t handle, int32_t keyType, int32_t block, const uint8_t* key) {
  return OnMemoryCard(handle, Operation::M1Authenticate,
                      [&](MemoryCard& card) { return card.Authenticate(keyType, block, key); });
}
int32_t SimulatedReader::M1Read(int32_t handle, int32_t block, uint8_t* data) {
  return OnMemoryCard(handle, Operation::M1Read, [&](MemoryCard& card) { return card.Read(block, data); });
}
int32_t SimulatedReader::M1Write(int32_t handle, int32_t block, const uint8_t* data) {
  return OnMemoryCard(handle, Operation::M1Write, [&](MemoryCard& card) { return card.Write(block, data); });
}
int32_t SimulatedReader::M1InitValue(int32_t handle, int32_t block, int32_t value) {
  return OnMemoryCard(handle, Operation::M1InitValue, [&](MemoryCard& card) { return card.InitValue(block, value); });
}
int32_t SimulatedReader::M1ReadValue(int32_t handle, int32_t block, int32_t* value) {
  return OnMemoryCard(handle, Operation::M1ReadValue, [&](MemoryCard& card) { return card.ReadValue(block, value); });
}
int32_t SimulatedReader::M1Increment(int32_t handle, int32_t block, int32_t value) {
  return OnMemoryCard(handle, Operation::M1Increment, [&](MemoryCard& card) { return card.Increment(block, value); });
}
int32_t SimulatedReader::M1Decrement(int32_t handle, int32_t block, int32_t value) {
  return OnMemoryCard(handle, Operation::M1Decrement, [&](MemoryCard& card) { return card.Decrement(block, value); });
}
int32_t SimulatedReader::M1Transfer(int32_t handle, int32_t block) {
  return OnMemoryCard(handle, Operation::M1Transfer, [&](MemoryCard& card) { return card.Transfer(block); });
}
int32_t SimulatedReader::M1Restore(int32_t handle, int32_t block) {
  return OnMemoryCard(handle, Operation::M1Restore, [&](MemoryCard& card) { return card.Restore(block); });
}

// ---- PIN pad -----------------------------------------------------------------------------------

int32_t SimulatedReader::PadLoadMainKey(int32_t handle, int32_t value1, int32_t value2, int32_t value3) {
  if (int32_t s = Admit(handle, Operation::PadLoadMainKey); s != status::kOk) return s;
  return PadStatus(pinPad_.LoadMainKey(value1, value2, value3));
}

int32_t SimulatedReader::PadLoadWorkKey(int32_t handle, int32_t keyType, int32_t, int32_t, const char* keyHex) {
  if (int32_t s = Admit(handle, Operation::PadLoadWorkKey); s != status::kOk) return s;
  return PadStatus(pinPad_.LoadWorkKey(keyType, keyHex));
}

int32_t SimulatedReader::PadSelectWorkKey(int32_t handle, int32_t selector1, int32_t selector2) {
  if (int32_t s = Admit(handle, Operation::PadSelectWorkKey); s != status::kOk) return s;
  return PadStatus(pinPad_.SelectWorkKey(selector1, selector2));
}

int32_t SimulatedReader::PadSetPinLength(int32_t handle, int32_t length) {
  if (int32_t s = Admit(handle, Operation::PadSetPinLength); s != status::kOk) return s;
  return PadStatus(pinPad_.SetPinLength(length));
}

int32_t SimulatedReader::PadSetTimeout(int32_t handle, int32_t seconds) {
  if (int32_t s = Admit(handle, Operation::PadSetTimeout); s != status::kOk) return s;
  return PadStatus(pinPad_.SetTimeout(seconds));
}

int32_t SimulatedReader::PadReadPlainPin(int32_t handle, int32_t capacity, char* pinText) {
  if (int32_t s = Admit(handle, Operation::PadReadPlainPin); s != status::kOk) return s;
  return PadStatus(pinPad_.ReadPlainPin(capacity, pinText));
}

int32_t SimulatedReader::PadReadPinBlock(int32_t handle, int32_t, int32_t, char* pinHex) {
  if (int32_t s = Admit(handle, Operation::PadReadPinBlock); s != status::kOk) return s;
  return PadStatus(pinPad_.ReadPinBlock(pinHex));
}

int32_t SimulatedReader::PadSetMode(int32_t mode) {
  if (faults_.Fails(Operation::PadSetMode)) return status::kInjectedFault;
  pinPad_.SetMode(mode);
  return status::kOk;
}

// ---- identity-card module ------------------------------------------------------------------------

int32_t SimulatedReader::IdSetPhotoPath(const char* folder) {
  if (faults_.Fails(Operation::IdSetPhotoPath)) return status::kInjectedFault;
  return Outcome(idCard_.SetPhotoPath(folder));
}

int32_t SimulatedReader::IdReadCard(int32_t handle, uint8_t* workArea) {
  if (int32_t s = Admit(handle, Operation::IdReadCard); s != status::kOk) return s;
  if (workArea == nullptr) return status::kBadArgument;
  if (!idCard_.HasCard()) return status::kNoCard;
  // A card is there; the photo could not be written (no folder set, or not writable).
  return idCard_.ReadCard() ? status::kOk : status::kRefused;
}

int32_t SimulatedReader::IdGetCardInfo(int32_t handle, int32_t item, char* text) {
  if (int32_t s = Admit(handle, Operation::IdGetCardInfo); s != status::kOk) return s;
  return Outcome(idCard_.GetItem(item, text));
}

int32_t SimulatedReader::IdFileToBase64(const char* path, char* base64) {
  if (faults_.Fails(Operation::GetFileBase64Buffer)) return kNegativeFailure;
  return idCard_.FileToBase64(path, base64);
}

int32_t SimulatedReader::IdDeleteOutputFile() {
  if (faults_.Fails(Operation::DeleteOutputFile)) return status::kInjectedFault;
  idCard_.DeleteOutputFile();
  return status::kOk;
}

int32_t SimulatedReader::IdDeleteAllPicture() {
  if (faults_.Fails(Operation::DeleteAllPicture)) return status::kInjectedFault;
  idCard_.DeleteAllPicture();
  return status::kOk;
}

// ---- QR -----------------------------------------------------------------------------------------------

int32_t SimulatedReader::ReaderQrCode(int32_t handle, int32_t, char* text) {
  if (!ReaderHandle(handle) || faults_.Fails(Operation::GetTwoDimensionCode)) return kNegativeFailure;
  if (text == nullptr || !readerCode_) return kNegativeFailure;
  CopyQrText(*readerCode_, text);
  return 0;
}

int32_t SimulatedReader::ScannerOpen(int32_t port, int32_t) {
  if (faults_.Fails(Operation::ScannerOpen)) return kOpenRefused;
  if (!scanner_ || port != scanner_->port) return 0;
  int32_t handle = NewHandle(&scannerHandles_);
  return handle == kOpenRefused ? 0 : handle;
}

int32_t SimulatedReader::ScannerBacklight(int32_t handle, int32_t) {
  if (!ScannerHandle(handle) || faults_.Fails(Operation::ScannerBacklight)) return kNegativeFailure;
  return 0;
}

int32_t SimulatedReader::ScannerQrCode(int32_t handle, int32_t, char* text) {
  if (!ScannerHandle(handle) || faults_.Fails(Operation::ScannerGetTwoDimensionCode)) return kNegativeFailure;
  if (text == nullptr || !scanner_->code) return kNegativeFailure;
  CopyQrText(*scanner_->code, text);
  return 0;
}

int32_t SimulatedReader::ScannerClose(int32_t handle) {
  if (!ScannerHandle(handle) || faults_.Fails(Operation::ScannerClose)) return kNegativeFailure;
  for (int32_t& h : scannerHandles_)
    if (h == handle) h = 0;
  return 0;
}

}  // namespace cardsim

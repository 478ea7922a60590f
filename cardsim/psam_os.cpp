#include "psam_os.h"

#include <cstring>

namespace cardsim {
namespace {

constexpr uint8_t kIsoClass = 0x00;
constexpr uint8_t kProprietaryClass = 0x80;
constexpr uint8_t kKeyClass = 0xBF;

enum Instruction : uint8_t {
  kSelect = 0xA4,
  kGetResponse = 0xC0,
  kPrepareKey = 0x1A,
  kEncipher = 0xFA,
  kPrepareKeyWithCount = 0xDE,
};

// The class each instruction is given in; 0 for an unknown instruction.
uint8_t ClassOf(uint8_t ins) {
  switch (ins) {
    case kSelect:
    case kGetResponse:
      return kIsoClass;
    case kPrepareKey:
    case kEncipher:
      return kProprietaryClass;
    case kPrepareKeyWithCount:
      return kKeyClass;
    default:
      return 0xFF;
  }
}

}  // namespace

void PsamOs::Reset() {
  currentFolder_ = kMasterFile;
  keyPrepared_ = false;
  sessionKey_.fill(0);
  pending_.Clear();
}

void PsamOs::Process(const uint8_t* command, size_t length, ResponseApdu* out) {
  out->Clear();
  CommandApdu c;
  if (!ParseCommand(command, length, &c)) {
    pending_.Clear();
    return out->Fail(sw::kWrongLength);
  }
  uint8_t expectedClass = ClassOf(c.ins);
  if (c.cla != kIsoClass && c.cla != kProprietaryClass && c.cla != kKeyClass) {
    pending_.Clear();
    return out->Fail(sw::kClaNotSupported);
  }
  if (expectedClass == 0xFF) {
    pending_.Clear();
    return out->Fail(sw::kInsNotSupported);
  }
  if (c.cla != expectedClass) {
    pending_.Clear();
    return out->Fail(sw::kClaNotSupported);
  }
  if (c.ins == kGetResponse) return pending_.Fetch(c, out);
  ResponseApdu result;
  Execute(c, &result);
  pending_.Deliver(c, result, image_->t0Manner, out);
}

void PsamOs::Execute(const CommandApdu& c, ResponseApdu* r) {
  switch (c.ins) {
    case kSelect:
      return Select(c, r);
    case kPrepareKey:
      return PrepareKey(c, r);
    case kPrepareKeyWithCount:
      return PrepareKeyWithCount(c, r);
    case kEncipher:
      return EncipherData(c, r);
    default:
      r->Fail(sw::kInsNotSupported);
  }
}

void PsamOs::Select(const CommandApdu& c, ResponseApdu* r) {
  if (c.p1 != 0x00 || (c.p2 != 0x00 && c.p2 != 0x0C)) return r->Fail(sw::kWrongP1P2);
  int folder = kMasterFile;
  if (c.lc != 0) {
    if (c.lc != 2) return r->Fail(sw::kWrongLength);
    folder = image_->files.FindFolderById(currentFolder_, static_cast<uint16_t>((c.data[0] << 8) | c.data[1]));
    if (folder == kNone) return r->Fail(sw::kFileNotFound);
  }
  currentFolder_ = folder;
  keyPrepared_ = false;
}

const PsamKey* PsamOs::FindKey(uint8_t usage, uint8_t index) const {
  for (const PsamKey& key : image_->keys)
    if (key.folder == currentFolder_ && key.usage == usage && key.index == index) return &key;
  return nullptr;
}

void PsamOs::DeriveSessionKey(const PsamKey& key, const uint8_t* factors, size_t count) {
  sessionAlgorithm_ = key.algorithm;
  sessionKey_ = DiversifyByFactors(key.algorithm, key.value, factors, count);
  keyPrepared_ = true;
}

void PsamOs::PrepareKey(const CommandApdu& c, ResponseApdu* r) {
  // Data: zero to maxFactors factors of eight bytes.
  if (c.lc % 8 != 0 || c.lc / 8 > static_cast<size_t>(image_->maxFactors)) return r->Fail(sw::kWrongLength);
  const PsamKey* key = FindKey(c.p1, c.p2);
  if (key == nullptr) return r->Fail(sw::kReferencedDataNotFound);
  DeriveSessionKey(*key, c.data, c.lc / 8);
}

void PsamOs::PrepareKeyWithCount(const CommandApdu& c, ResponseApdu* r) {
  // P1: factor count in the top three bits, key usage in the low five. Data:
  // the factors, then the sixteen bytes that are to be enciphered next (not
  // needed here: 80 FA brings them again).
  size_t count = c.p1 >> 5;
  if (count < 1 || count > 3 || count > static_cast<size_t>(image_->maxFactors)) return r->Fail(sw::kWrongP1P2);
  if (c.lc != (count + 2) * 8) return r->Fail(sw::kWrongLength);
  const PsamKey* key = FindKey(c.p1 & 0x1F, c.p2);
  if (key == nullptr) return r->Fail(sw::kReferencedDataNotFound);
  DeriveSessionKey(*key, c.data, count);
}

void PsamOs::EncipherData(const CommandApdu& c, ResponseApdu* r) {
  if (c.p1 != 0 || c.p2 != 0) return r->Fail(sw::kWrongP1P2);
  if (c.lc == 0) return r->Fail(sw::kWrongLength);
  if (!keyPrepared_) return r->Fail(sw::kConditionsNotSatisfied);
  // Data that does not fill its last block is padded with zeros.
  size_t block = BlockSize(sessionAlgorithm_);
  size_t length = (c.lc + block - 1) / block * block;
  uint8_t buffer[kMaxResponseData] = {};
  std::memcpy(buffer, c.data, c.lc);
  if (!Encipher(sessionAlgorithm_, sessionKey_, buffer, buffer, length)) return r->Fail(sw::kConditionsNotSatisfied);
  r->Append(buffer, length);
}

}  // namespace cardsim

/*
 * Commands reach their handlers through the kCommands table. The two prepare commands find a
 * master key in the current folder, diversify it into the session key and set keyPrepared_, which
 * EncipherData requires. A reset or a successful Select clears that flag, so a key has to be
 * prepared again afterwards.
 */
#include "psam_os.h"

#include <cstring>

namespace cardsim {
namespace {

constexpr uint8_t kProprietaryClass = 0x80;
constexpr uint8_t kKeyClass = 0xBF;

enum Instruction : uint8_t {
  kPrepareKey = 0x1A,
  kEncipher = 0xFA,
  kPrepareKeyWithCount = 0xDE,
};

}  // namespace

const CommandRoute<PsamOs> PsamOs::kCommands[] = {
    {kIsoClass, kSelectIns, &PsamOs::Select},
    GetResponseRoute<PsamOs>(),
    {kProprietaryClass, kPrepareKey, &PsamOs::PrepareKey},
    {kProprietaryClass, kEncipher, &PsamOs::EncipherData},
    {kKeyClass, kPrepareKeyWithCount, &PsamOs::PrepareKeyWithCount},
};

// sessionAlgorithm_ keeps its old value, which does no harm: EncipherData reads it only once a
// prepare command has set it anew.
void PsamOs::Reset() {
  currentFolder_ = kMasterFile;
  keyPrepared_ = false;
  sessionKey_.fill(0);
  processor_.Reset();
}

void PsamOs::Process(const uint8_t* command, size_t length, ResponseApdu* out) {
  processor_.Process(*this, kCommands, image_->t0Manner, command, length, out);
}

void PsamOs::Select(const CommandApdu& c, ResponseApdu* r) {
  if (c.p1 != 0x00 || (c.p2 != 0x00 && c.p2 != 0x0C)) return r->Fail(sw::kWrongP1P2);
  int folder = kMasterFile;
  if (c.lc != 0) {
    if (c.lc != 2) return r->Fail(sw::kWrongLength);
    // The identifier comes high byte first: data 10 01 gives 0x1001. A failed lookup returns
    // before any state changes, so the old folder and prepared key stay.
    folder = image_->files.FindFolderById(currentFolder_, static_cast<uint16_t>((c.data[0] << 8) | c.data[1]));
    if (folder == kNone) return r->Fail(sw::kFileNotFound);
  }
  currentFolder_ = folder;
  keyPrepared_ = false;
}

// The first match wins, and keys of other folders are not considered. The pointer refers into
// image_->keys.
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

// A refused command returns before DeriveSessionKey, so a key prepared earlier stays usable.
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
  // P1 0x45 is 010 00101 in binary: two factors and usage 5, so the data must be (2 + 2) * 8 = 32
  // bytes.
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
  // Rounds up to whole blocks: 20 bytes in blocks of 8 give (20 + 7) / 8 * 8 = 24. The zeroed
  // buffer supplies the padding.
  size_t length = (c.lc + block - 1) / block * block;
  uint8_t buffer[kMaxResponseData] = {};
  std::memcpy(buffer, c.data, c.lc);
  // Enciphers in place. The key stays prepared, so further data can follow without another prepare
  // command.
  if (!Encipher(sessionAlgorithm_, sessionKey_, buffer, buffer, length)) return r->Fail(sw::kConditionsNotSatisfied);
  r->Append(buffer, length);
}

}  // namespace cardsim

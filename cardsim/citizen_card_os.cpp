/*
 * Plays the citizen card's side of the command exchange over the file system in image_. Process
 * ages the challenge and passes the command to the shared processor, which picks a handler from
 * kCommands. The handlers share the current folder, the current file, the set of passed keys and
 * the challenge. A reader usually selects a folder, gets a challenge, authenticates with the very
 * next command and then reads, because entering a folder drops the keys passed so far.
 */
#include "citizen_card_os.h"

#include <cstring>

#include "block_cipher.h"
#include "random.h"

namespace cardsim {
namespace {

enum Instruction : uint8_t {
  kReadBinary = 0xB0,
  kReadRecord = 0xB2,
  kGetChallenge = 0x84,
  kExternalAuthenticate = 0x82,
};

// Sends count bytes of what there is, by the usual Le rules: Le 00 takes all
// (up to 256), a larger Le than what there is gets 6C xx.
void AnswerWithLe(const CommandApdu& c, const uint8_t* bytes, size_t available, ResponseApdu* r) {
  // With 10 bytes available, Le 00 sends 10, Le 05 sends the first 5 and Le 0C is refused with 6C
  // 0A, which tells the reader the length to ask for.
  if (c.ne == kMaxResponseData) {
    r->Append(bytes, available < kMaxResponseData ? available : kMaxResponseData);
  } else if (c.ne > available) {
    r->Fail(sw::WrongLe(available));
  } else {
    r->Append(bytes, c.ne);
  }
}

}  // namespace

const CommandRoute<CitizenCardOs> CitizenCardOs::kCommands[] = {
    {kIsoClass, kSelectIns, &CitizenCardOs::Select},
    {kIsoClass, kReadBinary, &CitizenCardOs::ReadBinary},
    {kIsoClass, kReadRecord, &CitizenCardOs::ReadRecord},
    {kIsoClass, kGetChallenge, &CitizenCardOs::GetChallenge},
    {kIsoClass, kExternalAuthenticate, &CitizenCardOs::ExternalAuthenticate},
    GetResponseRoute<CitizenCardOs>(),
};

// Returns the card to its state at power-up: master file current, no file selected, no key passed
// and no challenge. The file system in image_ is left as it is.
void CitizenCardOs::Reset() {
  currentFolder_ = kMasterFile;
  currentFile_ = kNone;
  passedKeys_.reset();
  challengeIssued_ = false;
  challengeUsable_ = false;
  challenge_.fill(0);
  processor_.Reset();
}

// The flag moves on before the handler runs, so a challenge issued by this command becomes usable
// only in the next one. A refused command uses up the challenge too.
void CitizenCardOs::Process(const uint8_t* command, size_t length, ResponseApdu* out) {
  // A challenge is good for the command right after it and no other.
  challengeUsable_ = challengeIssued_;
  challengeIssued_ = false;
  processor_.Process(*this, kCommands, image_->t0Manner, command, length, out);
}

void CitizenCardOs::EnterFolder(int folder) {
  // Selecting a folder starts its security state afresh.
  currentFolder_ = folder;
  currentFile_ = kNone;
  passedKeys_.reset();
}

// A passed key counts only for files of the current folder, because key numbers are looked up per
// folder and the same number elsewhere may mean another key.
bool CitizenCardOs::MayRead(const ElementaryFile& file) const {
  return file.read.free || (file.folder == currentFolder_ && passedKeys_.test(file.read.keyId));
}

// Finds the target first and changes state only once it is found, so a failed SELECT leaves
// folder, file and passed keys alone. Selecting a file keeps the passed keys; selecting a folder,
// even the current one, clears them.
void CitizenCardOs::Select(const CommandApdu& c, ResponseApdu* r) {
  // P2: 00 asks for control information, 0C for none.
  if (c.p2 != 0x00 && c.p2 != 0x0C) return r->Fail(sw::kWrongP1P2);
  const FileSystem& fs = image_->files;
  int folder = kNone;
  int file = kNone;
  switch (c.p1) {
    case 0x04:  // by DF name or application identifier
      if (c.lc == 0) return r->Fail(sw::kWrongLength);
      folder = fs.FindFolderByName(c.data, c.lc);
      break;
    case 0x00:    // by file identifier: MF, DF or EF
    case 0x01:    // child DF
    case 0x02: {  // EF of the current DF
      // SELECT with P1 00 and no data goes to the master file. The other identifier forms need
      // exactly two bytes.
      if (c.lc == 0 && c.p1 == 0x00) {
        folder = kMasterFile;
        break;
      }
      if (c.lc != 2) return r->Fail(sw::kWrongLength);
      uint16_t fid = static_cast<uint16_t>((c.data[0] << 8) | c.data[1]);
      // P1 00 tries folders first and falls back to files, so a folder wins if both match. P1 01
      // looks only for folders and P1 02 only for files.
      if (c.p1 != 0x02) folder = fs.FindFolderById(currentFolder_, fid);
      if (folder == kNone && c.p1 != 0x01) file = fs.FindFileById(currentFolder_, fid);
      break;
    }
    default:
      return r->Fail(sw::kWrongP1P2);
  }
  if (folder != kNone) {
    EnterFolder(folder);
    if (c.p2 == 0x00) FolderControlInformation(folder, r);
    return;
  }
  if (file != kNone) {
    currentFile_ = file;
    if (c.p2 == 0x00) FileControlParameters(file, r);
    return;
  }
  r->Fail(sw::kFileNotFound);
}

void CitizenCardOs::FolderControlInformation(int folder, ResponseApdu* r) const {
  const DedicatedFile& df = image_->files.folder(folder);
  uint8_t fci[4 + 2 + 127] = {0x6F};
  // Bytes 0 and 1 are the outer tag and length, and the length is filled in once the content is
  // known. A 7-byte name gives n = 11 and a length of 9.
  size_t n = 2;
  if (!df.name.empty() && df.name.size() <= 127) {
    fci[n++] = 0x84;
    fci[n++] = static_cast<uint8_t>(df.name.size());
    std::memcpy(fci + n, df.name.data(), df.name.size());
    n += df.name.size();
  } else {
    // A folder without a usable name is described by its two-byte identifier instead.
    const uint8_t id[] = {0x83, 0x02, static_cast<uint8_t>(df.fid >> 8), static_cast<uint8_t>(df.fid)};
    std::memcpy(fci + n, id, sizeof id);
    n += sizeof id;
  }
  fci[1] = static_cast<uint8_t>(n - 2);
  r->Append(fci, n);
}

void CitizenCardOs::FileControlParameters(int fileIndex, ResponseApdu* r) const {
  const ElementaryFile& ef = image_->files.file(fileIndex);
  size_t size = ef.content.size();
  // A record file has no single content, so its size is the sum of its record lengths.
  if (ef.structure == FileStructure::Records) {
    size = 0;
    for (const std::vector<uint8_t>& record : ef.records) size += record.size();
  }
  // The length 0x0E counts the 14 bytes after it: 4 for the size, 3 for the structure, 4 for the
  // identifier and 3 for the short identifier. Adding a field means changing it.
  uint8_t fcp[] = {0x62,
                   0x0E,
                   0x80,
                   0x02,
                   static_cast<uint8_t>(size >> 8),
                   static_cast<uint8_t>(size),
                   0x82,
                   0x01,
                   static_cast<uint8_t>(ef.structure == FileStructure::Records ? 0x04 : 0x01),
                   0x83,
                   0x02,
                   static_cast<uint8_t>(ef.fid >> 8),
                   static_cast<uint8_t>(ef.fid),
                   0x88,
                   0x01,
                   ef.sfi};
  r->Append(fcp, sizeof fcp);
}

void CitizenCardOs::ReadBinary(const CommandApdu& c, ResponseApdu* r) {
  if (c.lc > 0 || !c.hasLe) return r->Fail(sw::kWrongLength);
  const FileSystem& fs = image_->files;
  int fileIndex = currentFile_;
  size_t offset = 0;
  // P1 81 with P2 10 reads short file 1 from offset 16. With the top bit clear, P1 01 and P2 00
  // read the current file from offset 256.
  if (c.p1 & 0x80) {
    // Short file identifier in the low five bits of P1, offset in P2.
    if (c.p1 & 0x60) return r->Fail(sw::kWrongP1P2);
    fileIndex = fs.FindFileBySfi(currentFolder_, c.p1 & 0x1F);
    if (fileIndex == kNone) return r->Fail(sw::kFileNotFound);
    offset = c.p2;
  } else {
    if (fileIndex == kNone) return r->Fail(sw::kNoCurrentEf);
    offset = (static_cast<size_t>(c.p1 & 0x7F) << 8) | c.p2;
  }
  const ElementaryFile& ef = fs.file(fileIndex);
  if (ef.structure != FileStructure::Transparent) return r->Fail(sw::kIncompatibleFileStructure);
  if (!MayRead(ef)) return r->Fail(sw::kSecurityNotSatisfied);
  // The file becomes current once structure and access are accepted, so it stays selected even if
  // the offset is then refused.
  currentFile_ = fileIndex;
  // An offset equal to the size is refused as well, so at least one byte is left to send and an
  // empty file gives this error at offset 0.
  if (offset >= ef.content.size()) return r->Fail(sw::kWrongOffset);
  AnswerWithLe(c, ef.content.data() + offset, ef.content.size() - offset, r);
}

void CitizenCardOs::ReadRecord(const CommandApdu& c, ResponseApdu* r) {
  if (c.lc > 0 || !c.hasLe) return r->Fail(sw::kWrongLength);
  const FileSystem& fs = image_->files;
  // The upper five bits of P2 name the file, 0 meaning the current one, and the lower three say
  // how P1 is read. P2 0C with P1 02 asks for record 2 of short file 1.
  uint8_t sfi = c.p2 >> 3;
  uint8_t mode = c.p2 & 0x07;
  if (sfi == 0x1F) return r->Fail(sw::kWrongP1P2);
  int fileIndex = sfi == 0 ? currentFile_ : fs.FindFileBySfi(currentFolder_, sfi);
  if (fileIndex == kNone) return r->Fail(sfi == 0 ? sw::kNoCurrentEf : sw::kFileNotFound);
  const ElementaryFile& ef = fs.file(fileIndex);
  if (ef.structure != FileStructure::Records) return r->Fail(sw::kIncompatibleFileStructure);
  if (!MayRead(ef)) return r->Fail(sw::kSecurityNotSatisfied);
  currentFile_ = fileIndex;

  const std::vector<uint8_t>* record = nullptr;
  switch (mode) {
    case 0x04:  // record number P1
      // Record numbers start at 1, so 0 must be ruled out before the subtraction.
      if (c.p1 != 0 && c.p1 <= ef.records.size()) record = &ef.records[c.p1 - 1u];
      break;
    case 0x00:  // first record whose identifier (tag) is P1
    case 0x01:  // last such record
      if (c.p1 == 0x00 || c.p1 == 0xFF) return r->Fail(sw::kWrongP1P2);
      for (const std::vector<uint8_t>& candidate : ef.records) {
        if (!candidate.empty() && candidate[0] == c.p1) {
          record = &candidate;
          // This break ends the loop at the first match. For mode 01 the loop runs on, and later
          // matches replace earlier ones.
          if (mode == 0x00) break;
        }
      }
      break;
    default:
      return r->Fail(sw::kFunctionNotSupported);
  }
  if (record == nullptr) return r->Fail(sw::kRecordNotFound);
  AnswerWithLe(c, record->data(), record->size(), r);
}

void CitizenCardOs::GetChallenge(const CommandApdu& c, ResponseApdu* r) {
  if (c.p1 != 0 || c.p2 != 0) return r->Fail(sw::kWrongP1P2);
  if (c.lc > 0 || !c.hasLe || (c.ne != 4 && c.ne != 8 && c.ne != 16)) return r->Fail(sw::kWrongLength);
  uint8_t random[16];
  // If no random bytes can be had, the handler leaves before challengeIssued_ is set, so there is
  // nothing to authenticate against.
  if (!plat::RandomBytes(random, c.ne)) return r->Fail(sw::kNoPreciseDiagnosis);
  // A four-byte challenge counts as eight with zeros behind it.
  challenge_.fill(0);
  // Only the first eight bytes of a 16-byte challenge are kept for authentication, though all
  // sixteen are sent.
  std::memcpy(challenge_.data(), random, c.ne < 8 ? c.ne : 8);
  challengeIssued_ = true;
  r->Append(random, c.ne);
}

void CitizenCardOs::ExternalAuthenticate(const CommandApdu& c, ResponseApdu* r) {
  if (c.p1 != 0) return r->Fail(sw::kWrongP1P2);
  if (c.lc == 0) return r->Fail(sw::kWrongLength);
  const CardKey* key = image_->files.FindKey(currentFolder_, c.p2);
  if (key == nullptr) return r->Fail(sw::kReferencedDataNotFound);
  if (c.lc != 8 && c.lc != 16) return r->Fail(sw::kWrongLength);
  // Checked before anything is enciphered, so a stale or missing challenge leaves keys passed
  // earlier as they are.
  if (!challengeUsable_) return r->Fail(sw::kConditionsNotSatisfied);

  // The challenge and zeros, enciphered under the card's key. Eight bytes of
  // cryptogram are its first block cut to eight; sixteen bytes are the
  // 16-to-8 fold of it followed by the challenge itself.
  uint8_t block[16] = {};
  std::memcpy(block, challenge_.data(), challenge_.size());
  uint8_t enciphered[16];
  // An 8-byte cryptogram needs one cipher block: 8 bytes for triple DES, 16 for SM4. The folded
  // form needs 16 bytes, which is two triple DES blocks or one SM4 block.
  size_t length = c.lc == 8 ? BlockSize(key->algorithm) : 16;
  if (!Encipher(key->algorithm, key->value, block, enciphered, length)) return r->Fail(sw::kAuthenticationFailed);
  uint8_t expected[16];
  if (c.lc == 8) {
    std::memcpy(expected, enciphered, 8);
  } else {
    Block8 folded = Fold(enciphered);
    std::memcpy(expected, folded.data(), 8);
    std::memcpy(expected + 8, challenge_.data(), 8);
  }
  if (std::memcmp(expected, c.data, c.lc) != 0) {
    // A wrong cryptogram withdraws an earlier pass of this key; other keys passed in the folder
    // stay valid.
    passedKeys_.reset(c.p2);
    return r->Fail(sw::kAuthenticationFailed);
  }
  passedKeys_.set(c.p2);
}

}  // namespace cardsim

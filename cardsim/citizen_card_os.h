// The operating system of a virtual contactless citizen card: ISO 7816-4
// SELECT (by DF name or file identifier), READ BINARY (by short file identifier
// or the current file), READ RECORD (by record identifier or number), GET
// CHALLENGE, EXTERNAL AUTHENTICATE and GET RESPONSE, with a standard status
// word for every refusal.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "apdu_processor.h"
#include "command_apdu.h"
#include "file_system.h"
#include "response_apdu.h"

namespace cardsim {

// What personalisation leaves on a card: files, keys and how it answers.
struct CardImage {
  FileSystem files;
  std::vector<uint8_t> uid;  // 4, 7 or 10 bytes
  std::vector<uint8_t> atr;  // the answer to reset that the reader reports
  bool t0Manner = false;     // data of a command that carried data comes by GET RESPONSE
};

class CitizenCardOs {
 public:
  explicit CitizenCardOs(const CardImage& image) : image_(&image) { Reset(); }

  // Activation: the master file is current and nothing is authenticated.
  void Reset();
  // One command in, one answer out (data and status word).
  void Process(const uint8_t* command, size_t length, ResponseApdu* out);

 private:
  // The class and instruction each handler serves.
  static const CommandRoute<CitizenCardOs> kCommands[];

  void Select(const CommandApdu& c, ResponseApdu* r);
  void ReadBinary(const CommandApdu& c, ResponseApdu* r);
  void ReadRecord(const CommandApdu& c, ResponseApdu* r);
  void GetChallenge(const CommandApdu& c, ResponseApdu* r);
  void ExternalAuthenticate(const CommandApdu& c, ResponseApdu* r);

  void EnterFolder(int folder);
  bool MayRead(const ElementaryFile& file) const;
  void FolderControlInformation(int folder, ResponseApdu* r) const;
  void FileControlParameters(int file, ResponseApdu* r) const;

  const CardImage* image_;
  int currentFolder_ = kMasterFile;
  int currentFile_ = kNone;
  std::bitset<256> passedKeys_;   // keys of the current folder passed since it was selected
  bool challengeIssued_ = false;  // by the command being processed
  bool challengeUsable_ = false;  // issued by the command before it
  std::array<uint8_t, 8> challenge_{};
  ApduProcessor processor_;
};

}  // namespace cardsim

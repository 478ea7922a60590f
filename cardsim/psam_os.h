// The operating system of a simulated PSAM, a security module in a contact
// slot: SELECT by file identifier, 80 1A (prepare a key diversified by the
// factors in the data), BF DE (the same with the factor count in P1), 80 FA
// (encipher with the prepared key) and GET RESPONSE. The module holds master
// keys; the diversified key never leaves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "apdu_processor.h"
#include "block_cipher.h"
#include "command_apdu.h"
#include "file_system.h"
#include "response_apdu.h"

namespace cardsim {

// A master key, named by a usage byte and an index: P1 and P2 of 80 1A, or
// the low five bits of P1 and P2 of BF DE.
struct PsamKey {
  int folder = kMasterFile;
  uint8_t usage = 0;
  uint8_t index = 0;
  Algorithm algorithm = Algorithm::TripleDes;
  Key128 value{};
};

struct PsamImage {
  FileSystem files;
  std::vector<PsamKey> keys;
  std::vector<uint8_t> atr;
  bool t0Manner = false;
  int maxFactors = 3;  // diversification levels it accepts in one command
};

class PsamOs {
 public:
  explicit PsamOs(const PsamImage& image) : image_(&image) { Reset(); }

  void Reset();
  void Process(const uint8_t* command, size_t length, ResponseApdu* out);

 private:
  // The class and instruction each handler serves.
  static const CommandRoute<PsamOs> kCommands[];

  void Select(const CommandApdu& c, ResponseApdu* r);
  void PrepareKey(const CommandApdu& c, ResponseApdu* r);
  void PrepareKeyWithCount(const CommandApdu& c, ResponseApdu* r);
  void EncipherData(const CommandApdu& c, ResponseApdu* r);
  void DeriveSessionKey(const PsamKey& key, const uint8_t* factors, size_t count);
  const PsamKey* FindKey(uint8_t usage, uint8_t index) const;

  const PsamImage* image_;
  int currentFolder_ = kMasterFile;
  bool keyPrepared_ = false;
  Algorithm sessionAlgorithm_ = Algorithm::TripleDes;
  Key128 sessionKey_{};
  ApduProcessor processor_;
};

}  // namespace cardsim

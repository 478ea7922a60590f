#include "psam_session.h"

#include <array>
#include <cstring>

#include "apdu_card.h"
#include "apdu_psam.h"
#include "apdu_exchange.h"
#include "byte_routines.h"
#include "psam_factors.h"
#include "psam_keys.h"
#include "library_state.h"
#include "card_result_codes.h"
#include "secure_wipe.h"

namespace cardapp {
namespace {

constexpr int32_t kChallengeSize = 8;
constexpr int32_t kBlockSize = 16;             // the challenge and eight zero bytes
constexpr int32_t kPsamPowerParameter = 92;
constexpr std::array<uint8_t, 2> kDirectoryDdf2 = {0xDD, 0xF2};
constexpr std::array<uint8_t, 2> kDirectoryDf01 = {0xDF, 0x01};

// BF DE: has the PSAM prepare the key, diversified by the first factorCount
// factors, for the block that follows them.
int32_t PrepareKey(int32_t slot, const PsamKey& key, const PsamFactors& factors, int32_t factorCount,
                   const std::array<uint8_t, kBlockSize>& block) {
  std::array<uint8_t, 3 * kFactorSize + kBlockSize> data = {};
  const common::WipeOnExit wipeData(data);
  const int32_t factorBytes = factorCount * kFactorSize;
  std::memcpy(data.data(), factors.data(), static_cast<size_t>(factorBytes));
  std::memcpy(data.data() + factorBytes, block.data(), block.size());
  CommandApdu command;
  const common::WipeOnExit wipeCommand(command.bytes);
  AssembleCommand(command, 0xBF, 0xDE, factorCount * 32 | key.p1Bits, key.psamKey, data.data(),
                  factorBytes + kBlockSize, kNoLe);
  ResponseArea response;
  return ExchangeWithPsam(slot, command, response);
}

}  // namespace

int32_t PsamExternalAuthenticate(int32_t keyType, int32_t slot, const PsamFactors& factors, ByteArea out) {
  const PsamKey* key = FindPsamKey(keyType);
  if (key == nullptr) return CARD_E_CPU_COMMAND_PARAMETER;

  // R, and the block X: R followed by eight zero bytes. Only the first eight
  // bytes of the challenge are used, however many the card sends.
  ResponseArea challenge = {};
  int32_t result = IccGetChallenge(kChallengeSize, challenge);
  if (result < 0) return result;
  std::array<uint8_t, kChallengeSize> r = {};
  std::memcpy(r.data(), challenge.data(), r.size());
  std::array<uint8_t, kBlockSize> x = {};
  std::memcpy(x.data(), r.data(), r.size());

  if (g_state.api.setCpuPara(g_state.readerHandle, slot, 0, kPsamPowerParameter) < 0)
    return CARD_E_CPU_PARAMETER;
  std::array<uint8_t, kAnswerToResetAreaSize> answerToReset = {};
  result = g_state.api.cpuReset(g_state.readerHandle, slot, answerToReset.data());
  if (result < 0) return result;

  ResponseArea scratch;
  result = PsamSelectFile(slot, 0x00, 0x00, kDirectoryDdf2.data(), 2, scratch);
  if (result < 0) return result;
  result = PsamSelectFile(slot, 0x00, 0x00, kDirectoryDf01.data(), 2, scratch);
  if (result < 0) return result;

  // A PSAM that refuses the key with all its factors gets a second try with
  // the card-specific factor alone; only that try's failure is reported.
  if (PrepareKey(slot, *key, factors, key->factorCount, x) < 0) {
    result = PrepareKey(slot, *key, factors, 1, x);
    if (result < 0) return result;
  }

  ResponseArea cipher;
  const common::WipeOnExit wipeCipher(cipher);
  result = PsamCipher(slot, kBlockSize, 0x00, 0x00, x.data(), cipher);
  if (result < 0) return result;
  if (result < kBlockSize) return CARD_E_CPU_EXCHANGE;
  // K: the two halves of the PSAM's answer folded onto each other.
  std::array<uint8_t, kChallengeSize + kChallengeSize> cryptogramAndChallenge = {};
  const common::WipeOnExit wipeCryptogram(cryptogramAndChallenge);
  XorBytes(cipher.data(), cipher.data() + kChallengeSize, cryptogramAndChallenge.data(), kChallengeSize);
  std::memcpy(cryptogramAndChallenge.data() + kChallengeSize, r.data(), r.size());

  CommandApdu command;
  const common::WipeOnExit wipeCommand(command.bytes);
  AssembleCommand(command, 0x00, 0x82, 0x00, key->cardKey, cryptogramAndChallenge.data(),
                  static_cast<int32_t>(cryptogramAndChallenge.size()), kNoLe);
  ResponseArea response;
  const int32_t n = ExchangeWithCard(command, response);
  if (n < 0) return n;
  return CopyToArea(response.data(), n, out);
}

}  // namespace cardapp

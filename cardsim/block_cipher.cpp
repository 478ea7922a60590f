/*
 * Enciphers short runs of blocks and derives card keys through two libgcrypt handles that are
 * opened on first use and kept for the life of the process. Encipher sets the key on the shared
 * handle for each call, so no key carries over from one call to the next. Diversify and
 * DiversifyByFactors build on Encipher, while Fold is plain XOR.
 */
#include "block_cipher.h"

#include <gcrypt.h>

#include <cstring>

namespace cardsim {
namespace {

// The library may be shared with another user in the process (Linux); only the
// first to arrive initialises it.
void InitialiseLibgcrypt() {
  // The order matters to libgcrypt: the version check starts the library, and secure memory can be
  // turned off only before initialisation is declared finished.
  if (gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) return;
  gcry_check_version(nullptr);
  gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
  gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
}

class CipherHandles {
 public:
  CipherHandles() {
    InitialiseLibgcrypt();
    // A cipher that cannot be opened leaves a null handle, so Encipher fails for that algorithm
    // while the other still works.
    if (gcry_cipher_open(&tripleDes_, GCRY_CIPHER_3DES, GCRY_CIPHER_MODE_ECB, 0) != 0) tripleDes_ = nullptr;
    if (gcry_cipher_open(&sm4_, GCRY_CIPHER_SM4, GCRY_CIPHER_MODE_ECB, 0) != 0) sm4_ = nullptr;
    // Profiles may use simple test keys; DES "weak" keys are still keys here.
    if (tripleDes_ != nullptr) gcry_cipher_ctl(tripleDes_, GCRYCTL_SET_ALLOW_WEAK_KEY, nullptr, 1);
  }
  ~CipherHandles() {
    if (tripleDes_ != nullptr) gcry_cipher_close(tripleDes_);
    if (sm4_ != nullptr) gcry_cipher_close(sm4_);
  }
  CipherHandles(const CipherHandles&) = delete;
  CipherHandles& operator=(const CipherHandles&) = delete;

  gcry_cipher_hd_t For(Algorithm algorithm) const { return algorithm == Algorithm::Sm4 ? sm4_ : tripleDes_; }

 private:
  gcry_cipher_hd_t tripleDes_ = nullptr;
  gcry_cipher_hd_t sm4_ = nullptr;
};

CipherHandles& Handles() {
  static CipherHandles handles;
  return handles;
}

bool SetKey(Algorithm algorithm, gcry_cipher_hd_t handle, const Key128& key) {
  if (algorithm == Algorithm::Sm4) return gcry_cipher_setkey(handle, key.data(), key.size()) == 0;
  // Two-key triple DES: K1 K2 K1.
  uint8_t expanded[24];
  std::memcpy(expanded, key.data(), 16);
  std::memcpy(expanded + 16, key.data(), 8);
  gcry_error_t rc = gcry_cipher_setkey(handle, expanded, sizeof expanded);
  std::memset(expanded, 0, sizeof expanded);
  // With weak keys allowed, libgcrypt loads such a key but still reports GPG_ERR_WEAK_KEY, so that
  // code counts as success.
  return rc == 0 || gcry_err_code(rc) == GPG_ERR_WEAK_KEY;
}

}  // namespace

size_t BlockSize(Algorithm algorithm) { return algorithm == Algorithm::Sm4 ? 16 : 8; }

bool Encipher(Algorithm algorithm, const Key128& key, const uint8_t* in, uint8_t* out, size_t length) {
  size_t block = BlockSize(algorithm);
  if (in == nullptr || out == nullptr || length == 0 || length % block != 0 || length > 256) return false;
  gcry_cipher_hd_t handle = Handles().For(algorithm);
  if (handle == nullptr || !SetKey(algorithm, handle, key)) return false;
  // libgcrypt enciphers in place when it is given a null input of length 0; passing the same area
  // twice is not its documented form.
  if (in == out) return gcry_cipher_encrypt(handle, out, length, nullptr, 0) == 0;
  return gcry_cipher_encrypt(handle, out, length, in, length) == 0;
}

Key128 Diversify(Algorithm algorithm, const Key128& key, const uint8_t* factor) {
  uint8_t input[16];
  for (size_t i = 0; i < 8; ++i) {
    input[i] = factor[i];
    input[i + 8] = static_cast<uint8_t>(~factor[i]);
  }
  Key128 derived{};
  // SM4 covers all 16 input bytes in one block. Triple DES takes the factor and its complement as
  // two separate 8-byte blocks, each giving half of the derived key.
  if (algorithm == Algorithm::Sm4) {
    Encipher(algorithm, key, input, derived.data(), 16);
  } else {
    Encipher(algorithm, key, input, derived.data(), 8);
    Encipher(algorithm, key, input + 8, derived.data() + 8, 8);
  }
  return derived;
}

Key128 DiversifyByFactors(Algorithm algorithm, const Key128& master, const uint8_t* factors, size_t count) {
  Key128 key = master;
  // With two factors, bytes 8 to 15 are applied first and bytes 0 to 7 second. A count of 0
  // returns the master key unchanged.
  for (size_t level = count; level > 0; --level) key = Diversify(algorithm, key, factors + (level - 1) * 8);
  return key;
}

Block8 Fold(const uint8_t* sixteen) {
  Block8 folded{};
  for (size_t i = 0; i < 8; ++i) folded[i] = static_cast<uint8_t>(sixteen[i] ^ sixteen[i + 8]);
  return folded;
}

}  // namespace cardsim

// The block ciphers that security modules and cards agree on, from libgcrypt:
// two-key triple DES (8-byte blocks) and SM4 (16-byte blocks), both with
// 16-byte keys, in ECB mode. Cipher handles are opened once, so enciphering
// on a command path does not allocate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cardsim {

enum class Algorithm { TripleDes, Sm4 };

using Key128 = std::array<uint8_t, 16>;
using Block8 = std::array<uint8_t, 8>;

size_t BlockSize(Algorithm algorithm);

// Enciphers length bytes (a multiple of the block size, at most 256) from in
// to out; they may be the same area. False on a bad length or a libgcrypt failure.
bool Encipher(Algorithm algorithm, const Key128& key, const uint8_t* in, uint8_t* out, size_t length);

// One level of key diversification by an 8-byte factor D:
//   triple DES: E(K, D) || E(K, not D)      SM4: E(K, D || not D)
Key128 Diversify(Algorithm algorithm, const Key128& key, const uint8_t* factor);

// Several levels, the last factor first: factors f1..fn give
// Diversify(...Diversify(Diversify(K, fn), fn-1)..., f1). The first factor is
// the most specific (the card's own), the last the most general (a region).
Key128 DiversifyByFactors(Algorithm algorithm, const Key128& master, const uint8_t* factors, size_t count);

// The 16-to-8 fold: K[i] = C[i] XOR C[i + 8].
Block8 Fold(const uint8_t* sixteen);

}  // namespace cardsim

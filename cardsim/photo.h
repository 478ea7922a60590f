// The holder photo that the simulated identity-card module writes: a small
// 24-bit bitmap, the format such modules leave in the photo folder.
#pragma once

#include <cstdint>
#include <vector>

namespace cardsim {

std::vector<uint8_t> MakeHolderPhoto();

}  // namespace cardsim

// Unpredictable bytes from the operating system's generator. The simulator's
// challenges need nothing stronger, and the system's generator is ready at
// once: no entropy gathering of our own, which under Windows costs seconds
// at the first request and prints notes on the standard error stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// Fills out[0..count); false when the system could not.
bool RandomBytes(uint8_t* out, size_t count);

}  // namespace plat

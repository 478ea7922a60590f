// Process environment variables, read into a caller's buffer without allocating.
#pragma once

#include <cstdint>

namespace plat {

// Copies the value of the variable (at most size - 1 characters and a zero
// byte). Returns its length, 0 when it is unset or empty or does not fit.
uint32_t EnvironmentValue(const char* name, char* out, uint32_t size);

// Sets a variable for this process and the libraries it loads. A program's
// own service, never called by the libraries.
bool SetEnvironmentValue(const char* name, const char* value);

}  // namespace plat

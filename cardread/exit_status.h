// The exit status of cardread, for scripts: what kind of outcome, never the
// result code itself (which does not fit an exit status).
#pragma once

#include <cstdint>

namespace cardread {

enum ExitStatus : int {
  kExitRead = 0,           // the card or code was read, or the message printed
  kExitCardError = 1,      // the card or code could not be read (no card, refused, taken away...)
  kExitUsage = 2,          // unknown option, bad value, missing configuration file
  kExitReaderError = 3,    // the reader, its security modules or the libraries failed
};

// The class of a failure code of the card library.
ExitStatus ExitStatusOf(int32_t code);

}  // namespace cardread

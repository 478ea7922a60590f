// A card read as the card library and the reader driver make it, replayed as
// device operations: the same commands to the card and the PSAM in the same
// order (GET RESPONSE after 61 xx included), with the challenge-dependent
// bytes computed the same way. Either path is taken as the card answers.
#pragma once

#include "replay_device.h"

namespace bench {

// Returns true when the read got to the holder data (90 00 on the last read).
bool ReplayRead(ReplayDevice& device);

}  // namespace bench

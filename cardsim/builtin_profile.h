// The sample profile compiled into the device stand-in, used when nothing is
// configured, so that a fresh checkout reads a card.
#pragma once

namespace cardsim {

extern const char kBuiltinProfile[];
extern const char kBuiltinProfileName[];

}  // namespace cardsim

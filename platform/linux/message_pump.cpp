#include "message_pump.h"

namespace plat {

// A Linux process has no thread message queue for the libraries to drain.
void PumpMessages() {}

}  // namespace plat

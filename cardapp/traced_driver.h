// The opt-in trace of the card library's side of the driver: when asked for,
// the bound driver table is replaced by one whose entries log each call
// (and each APDU) and then call the driver's own entry points. When the
// trace is off the table is left as bound, so the read path is unchanged.
#pragma once

#include "reader_api.h"

namespace cardapp {

// Reads the trace setting and, when it asks for calls or APDUs, routes api
// through the traced entries.
void TraceDriverCalls(ReaderApi& api);

}  // namespace cardapp

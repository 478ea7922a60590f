// mt_32: every operation of the reader, its cards, PIN pad, identity-card
// module and QR function, over the current backend.
#include "backend_holder.h"
#include "device_api.h"

MT_32_OPERATIONS(DEVICE_ENTRY_POINT)

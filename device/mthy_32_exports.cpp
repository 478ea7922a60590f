// mthy_32: the QR scanner's operations, over the current backend.
#include "backend_holder.h"
#include "device_api.h"

MTHY_32_OPERATIONS(DEVICE_ENTRY_POINT)

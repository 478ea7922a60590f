// Calling convention and export marking for every function that crosses a
// library boundary: the public headers' convention (include/card_call.h).
// Windows exports come from .def files; Linux libraries are built with hidden
// visibility, so exports are marked here.
#pragma once

#include "card_call.h"

#define CARD_EXPORT CARD_PUBLIC
#define CARD_API extern "C" CARD_EXPORT

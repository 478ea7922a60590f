// Calling convention and export marking for every function that crosses a
// library boundary. Windows exports come from .def files; Linux libraries are
// built with hidden visibility, so exports are marked here.
#pragma once

#if defined(_WIN32)
#define CARD_CALL __stdcall
#define CARD_EXPORT
#else
#define CARD_CALL
#define CARD_EXPORT __attribute__((visibility("default")))
#endif

#define CARD_API extern "C" CARD_EXPORT

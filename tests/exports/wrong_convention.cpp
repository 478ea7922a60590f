// A library whose export is declared with the caller-cleans convention while
// its row in wrong_convention_counts.h gives it two arguments: the
// calling-convention check must refuse it (built for i686 Windows only).
#include <cstdint>

extern "C" int32_t __cdecl WrongConvention(int32_t first, int32_t second) { return first + second; }

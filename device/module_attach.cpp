#include "module_entry.h"

// The device libraries prepare nothing at load: their backend is made at the
// first open.
bool ModuleAttach() { return true; }

/*
 * Sets or removes a process environment variable through the Win32 API.
 */
#include <windows.h>

#include "environment.h"

namespace testsupport {

void SetEnvironmentValue(const char* name, const char* value) { SetEnvironmentVariableA(name, value); }

}  // namespace testsupport

#include <cstdlib>

#include "environment.h"

namespace testsupport {

void SetEnvironmentValue(const char* name, const char* value) {
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
}

}  // namespace testsupport

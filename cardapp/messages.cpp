#include "messages.h"

#include <cstdio>

namespace cardapp {

// Only the fallback text for now; the catalogue arrives with the APDU layer.
void FormatResultMessage(int32_t code, char* message) {
  std::snprintf(message, kMessageSize, "%s，错误码：%d", "其它未知错误", static_cast<int>(code));
}

}  // namespace cardapp

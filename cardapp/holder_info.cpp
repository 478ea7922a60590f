#include "holder_info.h"

#include "result_codes.h"

namespace cardapp {

// Not yet implemented: the card reading arrives with the APDU layer.
int32_t ReadHolderInfo(char* info) {
  (void)info;
  return kBadParameter;
}

}  // namespace cardapp

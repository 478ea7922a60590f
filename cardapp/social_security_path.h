// The holder fields from the social-security application.
#pragma once

#include <cstdint>

#include "holder_fields.h"

namespace cardapp {

// Reactivates the card, selects the social-security application and fills the
// read's holder fields inside the open session; 0 or a negative code.
int32_t ReadSocialSecurityHolder(HolderFields& fields);

}  // namespace cardapp

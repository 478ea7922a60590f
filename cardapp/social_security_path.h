// The holder fields from the social-security application.
#pragma once

#include <cstdint>

namespace cardapp {

// Reactivates the card, selects the social-security application and fills the
// library's holder fields inside the open session; 0 or a negative code.
int32_t ReadSocialSecurityHolder();

}  // namespace cardapp

// The holder fields from the city-card application.
#pragma once

#include <cstdint>

namespace cardapp {

// Fills the library's holder fields inside the open session, the city-card
// application being selected; 0 or a negative code.
int32_t ReadCityCardHolder();

}  // namespace cardapp

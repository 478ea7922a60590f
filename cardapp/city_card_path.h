// The holder fields from the city-card application.
#pragma once

#include <cstdint>

#include "holder_fields.h"

namespace cardapp {

// Fills the read's holder fields inside the open session, the city-card
// application being selected; 0 or a negative code.
int32_t ReadCityCardHolder(HolderFields& f);

}  // namespace cardapp

// mt_32 with nothing configured reads the built-in sample, so that a fresh
// checkout reads a card.
#include "builtin_profile.h"
#include "profile_loader.h"
#include "unconfigured_reader.h"

namespace device {

std::unique_ptr<cardsim::SimulatedReader> LoadUnconfiguredReader(std::string* message) {
  return cardsim::LoadReader(cardsim::kBuiltinProfile, cardsim::kBuiltinProfileName, message);
}

}  // namespace device

// mthy_32 with nothing configured has no scanner: the built-in sample has
// none, and its keys have no business in the scanner's library.
#include "unconfigured_reader.h"

namespace device {

std::unique_ptr<cardsim::SimulatedReader> LoadUnconfiguredReader(std::string*) { return nullptr; }

}  // namespace device

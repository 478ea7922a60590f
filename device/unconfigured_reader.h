// What a device library simulates when no profile is configured. Each library
// links its own answer: mt_32 the built-in sample reader, mthy_32 nothing.
#pragma once

#include <memory>
#include <string>

#include "simulated_reader.h"

namespace device {

// The reader, or null: with a message when it could not be built, without
// one when this library has no reader of its own (a device that is not there).
std::unique_ptr<cardsim::SimulatedReader> LoadUnconfiguredReader(std::string* message);

}  // namespace device

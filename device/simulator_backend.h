// The default backend: the simulated reader, in this process. Every operation
// goes straight to the reader's operation of the same name.
#pragma once

#include <memory>
#include <utility>

#include "backend.h"
#include "simulated_reader.h"

namespace device {

class SimulatorBackend final : public DeviceBackend {
 public:
  explicit SimulatorBackend(std::unique_ptr<cardsim::SimulatedReader> reader) : reader_(std::move(reader)) {}

  cardsim::SimulatedReader& reader() { return *reader_; }

  bool HasOpenHandles() const override { return reader_->HasOpenHandles(); }

#define SIMULATOR_FORWARD(Method, name, kind, params, args) \
  int32_t Method params override { return reader_->Method args; }
  DEVICE_OPERATIONS(SIMULATOR_FORWARD)
#undef SIMULATOR_FORWARD

 private:
  std::unique_ptr<cardsim::SimulatedReader> reader_;
};

}  // namespace device

// The reader's four contact slots and the PSAMs in them: a PSAM answers
// commands between its reset (power on, answer to reset) and its release.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fault_plan.h"
#include "personalisation.h"
#include "psam_os.h"

namespace cardsim {

constexpr int kSlotCount = 4;

class PsamSlots {
 public:
  // Puts a PSAM into its slot (psam.slot, checked by the profile's loader).
  void Insert(const PsamProfile& psam);
  // A new session: every slot unpowered, every PSAM reset.
  void StartSession();

  int32_t Reset(int32_t slot, uint8_t* answer, size_t answerCapacity, uint8_t* answerLength);
  // faults says which answers come out cut or lengthened.
  int32_t Transceive(const FaultPlan& faults, int32_t slot, const uint8_t* command, int32_t commandLength,
                     uint8_t* response, size_t responseCapacity, uint16_t* responseLength);
  int32_t Release(int32_t slot);

 private:
  struct Slot {
    std::unique_ptr<PsamImage> image;
    std::unique_ptr<PsamOs> os;
    bool powered = false;
  };

  Slot* At(int32_t slot);

  std::array<Slot, kSlotCount> slots_;
};

}  // namespace cardsim

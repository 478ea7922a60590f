// The contact slots, where the security modules sit: reset parameter, power
// up and reset, exchange commands, release.
#include <array>
#include <cstddef>
#include <cstring>

#include "cpu_command_exchange.h"
#include "device_api.h"
#include "driver_state.h"
#include "entry_serialisation.h"
#include "message_pump.h"
#include "readerdrv_exports.h"
#include "card_result_codes.h"
#include "slot_mapping.h"

using namespace readerdrv;

namespace {

// The contact entry points dispatch the thread's pending messages both before
// and after they map the slot, as callers of this driver have always seen
// them do. The second round is not redundant: a window procedure run by the
// first may post messages of its own (a repaint, a timer), and these are
// dispatched too before the device call holds the thread. With nothing
// posted it costs one look at an empty queue.
int32_t VendorSlotBetweenPumps(int32_t slot) {
  plat::PumpMessages();
  const int32_t vendorSlot = VendorSlotOf(slot);
  plat::PumpMessages();
  return vendorSlot;
}

}  // namespace

int32_t CARD_CALL Reader_SetCpuPara(int32_t handle, int32_t slot, int32_t unused, int32_t parameter) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  (void)handle;
  (void)slot;
  (void)unused;
  g_state.cpuParameter = parameter;
  return CARD_OK;
}

int32_t CARD_CALL Reader_CpuReset(int32_t handle, int32_t slot, uint8_t* answer) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  if (answer == nullptr) return CARD_E_BAD_PARAMETER;
  const int32_t vendorSlot = VendorSlotBetweenPumps(slot);
  // Whatever the reader writes fits: its one-byte count cannot report more.
  std::array<uint8_t, devops::kAnswerToResetSize> work = {};
  uint8_t answerLength = 0;
  if (devops::StatusFailed(sam_reset(handle, vendorSlot, ResetParameterFor(g_state.cpuParameter), work.data(),
                             &answerLength)))
    return CARD_E_CPU_NO_ANSWER;
  // Callers' buffers hold 100 bytes: a longer answer is refused, nothing copied.
  if (answerLength > READER_ANSWER_TO_RESET_SIZE) return CARD_E_CPU_NO_ANSWER;
  std::memcpy(answer, work.data(), answerLength);
  return answerLength;
}

int32_t CARD_CALL Reader_CpuApdu(int32_t handle, int32_t slot, int32_t length, uint8_t* command,
                                 uint8_t* response) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  if (command == nullptr || response == nullptr) return CARD_E_BAD_PARAMETER;
  const int32_t vendorSlot = VendorSlotBetweenPumps(slot);
  auto send = [handle, vendorSlot](const uint8_t* bytes, int32_t count, uint8_t* out, uint16_t* outLength) {
    return sam_transceive(handle, vendorSlot, bytes, count, out, outLength);
  };
  return ExchangeCpuCommand(send, command, length, response,
                            {CARD_E_CPU_UNSUPPORTED, CARD_CONTACT_STATUS_BASE, "sam_transceive"});
}

int32_t CARD_CALL Reader_RemoveCard(int32_t handle, int32_t slot) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  const int32_t vendorSlot = VendorSlotBetweenPumps(slot);
  return devops::StatusFailed(sam_release(handle, vendorSlot)) ? CARD_E_CPU_NO_ANSWER : CARD_OK;
}

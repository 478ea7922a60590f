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
#include "result_codes.h"
#include "slot_mapping.h"

using namespace readerdrv;

int32_t CARD_CALL Reader_SetCpuPara(int32_t handle, int32_t slot, int32_t unused, int32_t parameter) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return common::kNestedCallRefused;
  (void)handle;
  (void)slot;
  (void)unused;
  g_state.cpuParameter = parameter;
  return common::kOk;
}

int32_t CARD_CALL Reader_CpuReset(int32_t handle, int32_t slot, uint8_t* answer) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return common::kNestedCallRefused;
  if (answer == nullptr) return common::kBadParameter;
  plat::PumpMessages();
  const int32_t vendorSlot = VendorSlotOf(slot);
  plat::PumpMessages();
  // Whatever the reader writes fits: its one-byte count cannot report more.
  std::array<uint8_t, devops::kAnswerToResetSize> work = {};
  uint8_t answerLength = 0;
  if (devops::StatusFailed(sam_reset(handle, vendorSlot, ResetParameterFor(g_state.cpuParameter), work.data(),
                             &answerLength)))
    return common::kContactResetFailed;
  if (answerLength > kLongestAnswerToReset) return common::kContactResetFailed;
  std::memcpy(answer, work.data(), answerLength);
  return answerLength;
}

int32_t CARD_CALL Reader_CpuApdu(int32_t handle, int32_t slot, int32_t length, uint8_t* command,
                                 uint8_t* response) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return common::kNestedCallRefused;
  if (command == nullptr || response == nullptr) return common::kBadParameter;
  plat::PumpMessages();
  const int32_t vendorSlot = VendorSlotOf(slot);
  plat::PumpMessages();
  auto send = [handle, vendorSlot](const uint8_t* bytes, int32_t count, uint8_t* out, uint16_t* outLength) {
    return sam_transceive(handle, vendorSlot, bytes, count, out, outLength);
  };
  return ExchangeCpuCommand(send, command, length, response,
                            {common::kContactExchangeFailed, common::kContactStatusBase, "sam_transceive"});
}

int32_t CARD_CALL Reader_RemoveCard(int32_t handle, int32_t slot) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return common::kNestedCallRefused;
  plat::PumpMessages();
  const int32_t vendorSlot = VendorSlotOf(slot);
  plat::PumpMessages();
  return devops::StatusFailed(sam_release(handle, vendorSlot)) ? common::kContactResetFailed : common::kOk;
}

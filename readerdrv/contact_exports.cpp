// The contact slots, where the security modules sit: reset parameter, power
// up and reset, exchange commands, release.
#include <array>
#include <cstddef>
#include <cstring>

#include "cpu_command_exchange.h"
#include "device_api.h"
#include "driver_state.h"
#include "message_pump.h"
#include "readerdrv_exports.h"
#include "result_codes.h"
#include "slot_mapping.h"
#include "vendor_status.h"

using namespace readerdrv;

namespace {
// The reader reports the answer's length in one byte, so a work buffer of 255
// bytes takes whatever it writes. Callers size their buffers for 200 bytes,
// so a longer answer is refused rather than copied.
constexpr size_t kResetWorkSize = 255;
constexpr uint32_t kLongestContactAnswer = 200;
}  // namespace

int32_t CARD_CALL Reader_SetCpuPara(int32_t handle, int32_t slot, int32_t unused, int32_t parameter) {
  (void)handle;
  (void)slot;
  (void)unused;
  g_state.cpuParameter = parameter;
  return common::kOk;
}

int32_t CARD_CALL Reader_CpuReset(int32_t handle, int32_t slot, uint8_t* answer) {
  if (answer == nullptr) return common::kBadParameter;
  plat::PumpMessages();
  const int32_t vendorSlot = VendorSlotOf(slot);
  plat::PumpMessages();
  std::array<uint8_t, kResetWorkSize> work = {};
  uint8_t answerLength = 0;
  if (VendorFailed(sam_reset(handle, vendorSlot, ResetParameterFor(g_state.cpuParameter), work.data(),
                             &answerLength)))
    return common::kContactResetFailed;
  if (answerLength > kLongestContactAnswer) return common::kContactResetFailed;
  std::memcpy(answer, work.data(), answerLength);
  return answerLength;
}

int32_t CARD_CALL Reader_CpuApdu(int32_t handle, int32_t slot, int32_t length, uint8_t* command,
                                 uint8_t* response) {
  if (command == nullptr || response == nullptr) return common::kBadParameter;
  plat::PumpMessages();
  const int32_t vendorSlot = VendorSlotOf(slot);
  plat::PumpMessages();
  auto send = [handle, vendorSlot](const uint8_t* bytes, int32_t count, uint8_t* out, uint16_t* outLength) {
    return sam_transceive(handle, vendorSlot, bytes, count, out, outLength);
  };
  return ExchangeCpuCommand(send, command, length, response, {common::kContactExchangeFailed, common::kContactStatusBase});
}

int32_t CARD_CALL Reader_RemoveCard(int32_t handle, int32_t slot) {
  plat::PumpMessages();
  const int32_t vendorSlot = VendorSlotOf(slot);
  plat::PumpMessages();
  return VendorFailed(sam_release(handle, vendorSlot)) ? common::kContactResetFailed : common::kOk;
}

// The contactless CPU card: find and activate it (keeping its answer to
// reset), hand that answer out, exchange commands, halt it.
#include <array>
#include <cstring>

#include "byte_order.h"
#include "cpu_command_exchange.h"
#include "device_api.h"
#include "driver_state.h"
#include "entry_serialisation.h"
#include "message_pump.h"
#include "readerdrv_exports.h"
#include "card_result_codes.h"

using namespace readerdrv;

int32_t CARD_CALL Reader_SearchCard(int32_t handle, int32_t mode, int32_t* serial) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  if (serial == nullptr) return CARD_E_BAD_PARAMETER;
  plat::PumpMessages();
  std::array<uint8_t, devops::kSerialSize> serialBytes = {};
  uint8_t answerLength = 0;
  // The reader writes the answer straight into keptAnswer, which holds any
  // length its one-byte count can report; a failed search may leave bytes
  // there but keeps the stored length.
  if (devops::StatusFailed(
          rf_activate(handle, mode, serialBytes.data(), g_state.keptAnswer.bytes.data(), &answerLength)))
    return CARD_E_SEARCH_CARD;
  *serial = BytesToInt(serialBytes.data(), 4);
  g_state.keptAnswer.length = answerLength;
  return CARD_OK;
}

int32_t CARD_CALL Reader_SearchCard1(int32_t handle, int32_t mode, int32_t* serial) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  if (serial == nullptr) return CARD_E_BAD_PARAMETER;
  plat::PumpMessages();
  std::array<uint8_t, devops::kSerialSize> serialBytes = {};
  rf_halt(handle);  // a card still selected would not answer the search
  if (devops::StatusFailed(rf_find(handle, mode, serialBytes.data()))) return CARD_E_SEARCH_CARD;
  // This search reports the serial number least significant byte first.
  const std::array<uint8_t, 4> reversed = {serialBytes[3], serialBytes[2], serialBytes[1], serialBytes[0]};
  *serial = BytesToInt(reversed.data(), 4);
  return CARD_OK;
}

int32_t CARD_CALL Reader_ProReset(int32_t handle, uint8_t* answer) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  (void)handle;
  if (answer == nullptr) return CARD_E_BAD_PARAMETER;
  plat::PumpMessages();
  const uint32_t length = g_state.keptAnswer.length;
  // Callers' buffers hold 100 bytes: a longer answer is refused, nothing copied.
  if (length > READER_ANSWER_TO_RESET_SIZE) return CARD_E_CPU_RESET;
  std::memcpy(answer, g_state.keptAnswer.bytes.data(), length);
  return static_cast<int32_t>(length);
}

int32_t CARD_CALL Reader_ProCpuCommand(int32_t handle, uint8_t* command, int32_t length, uint8_t* response) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  if (command == nullptr || response == nullptr) return CARD_E_BAD_PARAMETER;
  plat::PumpMessages();
  auto send = [handle](const uint8_t* bytes, int32_t count, uint8_t* out, uint16_t* outLength) {
    return rf_transceive(handle, bytes, count, out, outLength);
  };
  return ExchangeCpuCommand(send, command, length, response,
                            {CARD_E_CPU_EXCHANGE, CARD_CONTACTLESS_STATUS_BASE, "rf_transceive"});
}

int32_t CARD_CALL Reader_ProHalt(int32_t handle) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  plat::PumpMessages();
  return devops::StatusFailed(rf_halt_cpu(handle)) ? CARD_E_HALT : CARD_OK;
}

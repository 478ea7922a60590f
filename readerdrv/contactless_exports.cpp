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
#include "result_codes.h"

using namespace readerdrv;

int32_t CARD_CALL Reader_SearchCard(int32_t handle, int32_t mode, int32_t* serial) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return common::kNestedCallRefused;
  if (serial == nullptr) return common::kBadParameter;
  plat::PumpMessages();
  std::array<uint8_t, devops::kSerialSize> serialBytes = {};
  uint8_t answerLength = 0;
  // The reader writes the answer straight into keptAnswer, which holds any
  // length its one-byte count can report; a failed search may leave bytes
  // there but keeps the stored length.
  if (devops::StatusFailed(
          rf_activate(handle, mode, serialBytes.data(), g_state.keptAnswer.bytes.data(), &answerLength)))
    return common::kCardNotFound;
  *serial = BytesToInt(serialBytes.data(), 4);
  g_state.keptAnswer.length = answerLength;
  return common::kOk;
}

int32_t CARD_CALL Reader_SearchCard1(int32_t handle, int32_t mode, int32_t* serial) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return common::kNestedCallRefused;
  if (serial == nullptr) return common::kBadParameter;
  plat::PumpMessages();
  std::array<uint8_t, devops::kSerialSize> serialBytes = {};
  rf_halt(handle);  // a card still selected would not answer the search
  if (devops::StatusFailed(rf_find(handle, mode, serialBytes.data()))) return common::kCardNotFound;
  // This search reports the serial number least significant byte first.
  const std::array<uint8_t, 4> reversed = {serialBytes[3], serialBytes[2], serialBytes[1], serialBytes[0]};
  *serial = BytesToInt(reversed.data(), 4);
  return common::kOk;
}

int32_t CARD_CALL Reader_ProReset(int32_t handle, uint8_t* answer) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return common::kNestedCallRefused;
  (void)handle;
  if (answer == nullptr) return common::kBadParameter;
  plat::PumpMessages();
  const uint32_t length = g_state.keptAnswer.length;
  if (length > kLongestAnswerToReset) return common::kCpuResetFailed;
  std::memcpy(answer, g_state.keptAnswer.bytes.data(), length);
  return static_cast<int32_t>(length);
}

int32_t CARD_CALL Reader_ProCpuCommand(int32_t handle, uint8_t* command, int32_t length, uint8_t* response) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return common::kNestedCallRefused;
  if (command == nullptr || response == nullptr) return common::kBadParameter;
  plat::PumpMessages();
  auto send = [handle](const uint8_t* bytes, int32_t count, uint8_t* out, uint16_t* outLength) {
    return rf_transceive(handle, bytes, count, out, outLength);
  };
  return ExchangeCpuCommand(send, command, length, response,
                            {common::kCardCommunicationFailed, common::kContactlessStatusBase, "rf_transceive"});
}

int32_t CARD_CALL Reader_ProHalt(int32_t handle) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return common::kNestedCallRefused;
  plat::PumpMessages();
  return devops::StatusFailed(rf_halt_cpu(handle)) ? common::kHaltFailed : common::kOk;
}

// The PIN pad: key downloads and PIN entry. Each entry point runs its own
// device session when it is given no handle, and dispatches no messages.
#include <array>
#include <cstddef>
#include <cstring>

#include "device_api.h"
#include "device_session.h"
#include "entry_serialisation.h"
#include "hex.h"
#include "hex_to_bytes.h"
#include "secure_wipe.h"
#include "port_settings.h"
#include "readerdrv_exports.h"
#include "card_result_codes.h"

using namespace readerdrv;

namespace {

constexpr int32_t kPadModeKeyDownload = 0;
constexpr int32_t kPadModePinEntry = 1;
constexpr int32_t kPinLength = READER_PIN_TEXT_SIZE - 1;
constexpr int32_t kPinTimeoutSeconds = 30;

// Adds without the overflow of a caller's INT32_MAX being undefined.
int32_t PlusOne(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u); }

// The pad's PIN length and input time-out, set before every PIN entry.
int32_t PreparePinEntry(int32_t handle) {
  if (devops::StatusFailed(pad_set_pin_length(handle, kPinLength))) return CARD_E_PAD_INPUT;
  if (devops::StatusFailed(pad_set_timeout(handle, kPinTimeoutSeconds))) return CARD_E_PAD_TIMEOUT;
  return CARD_OK;
}

}  // namespace

int32_t CARD_CALL Reader_DownloadMainKey(int32_t handle, int32_t mainKeyValue1, int32_t mainKeyValue2,
                                         int32_t mainKeyValue3) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  DeviceSession session(handle, ReadPortSettings());
  if (!session.ready()) return CARD_E_OPEN_READER;
  pad_set_mode(kPadModeKeyDownload);
  if (devops::StatusFailed(pad_load_main_key(session.handle(), mainKeyValue1, mainKeyValue2, mainKeyValue3)))
    return CARD_E_PAD_MAIN_KEY;
  return CARD_OK;
}

int32_t CARD_CALL Reader_DownloadUserKey(int32_t handle, int32_t userKeyType, int32_t workKeyValue1, int32_t workKeyValue2,
                                         const uint8_t* userKey) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  const PortSettings settings = ReadPortSettings();
  // Key types 0 and 1 carry 8 and 16 key bytes; any other type gets an empty
  // key text, for the pad to refuse or ignore as it sees fit.
  const int keyLength = userKeyType == 0 ? 8 : userKeyType == 1 ? 16 : 0;
  if (keyLength > 0 && userKey == nullptr) return CARD_E_BAD_PARAMETER;
  DeviceSession session(handle, settings);
  if (!session.ready()) return CARD_E_OPEN_READER;
  pad_set_mode(kPadModeKeyDownload);
  std::array<char, devops::kPinTextSize> keyText = {};
  const common::WipeOnExit wipeKeyText(keyText);
  if (keyLength > 0) common::BytesToHex(userKey, keyLength, keyText.data());
  if (devops::StatusFailed(
          pad_load_work_key(session.handle(), userKeyType, workKeyValue1, workKeyValue2, keyText.data())))
    return CARD_E_PAD_WORK_KEY;
  return CARD_OK;
}

int32_t CARD_CALL Reader_GetPlanPin(int32_t handle, int32_t pinEntryValue, char* pinText) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  const PortSettings settings = ReadPortSettings();
  if (pinText == nullptr) return CARD_E_BAD_PARAMETER;
  // The pad's call takes no size and a holder may type more than six keys:
  // it writes into an area of the pad's text size, and the caller gets the
  // first six characters only.
  std::array<char, devops::kPinTextSize> typed = {};
  const common::WipeOnExit wipeTyped(typed);
  {
    DeviceSession session(handle, settings);
    if (!session.ready()) return CARD_E_OPEN_READER;
    pad_set_mode(kPadModePinEntry);
    const int32_t prepared = PreparePinEntry(session.handle());
    if (prepared != CARD_OK) return prepared;
    if (devops::StatusFailed(pad_read_plain_pin(session.handle(), PlusOne(pinEntryValue), typed.data())))
      return CARD_E_PAD_INPUT;
  }
  // The PIN keeps its first six characters, after the reader is closed.
  std::memcpy(pinText, typed.data(), kPinLength);
  pinText[kPinLength] = '\0';
  return CARD_OK;
}

int32_t CARD_CALL Reader_GetEnPin(int32_t handle, int32_t pinBlockValue1, int32_t workKeySelector1, int32_t workKeySelector2,
                                  int32_t pinBlockValue2, uint8_t* pinBlock) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  const PortSettings settings = ReadPortSettings();
  if (pinBlock == nullptr) return CARD_E_BAD_PARAMETER;
  DeviceSession session(handle, settings);
  if (!session.ready()) return CARD_E_OPEN_READER;
  pad_set_mode(kPadModePinEntry);
  const int32_t prepared = PreparePinEntry(session.handle());
  if (prepared != CARD_OK) return prepared;
  if (devops::StatusFailed(pad_select_work_key(session.handle(), workKeySelector1, workKeySelector2)))
    return CARD_E_PAD_INPUT;
  // The pad writes the enciphered block as hexadecimal text; the area is
  // cleared first so that the text ends within it even if the pad wrote none.
  std::array<char, devops::kPinTextSize> pinHex = {};
  const common::WipeOnExit wipePinHex(pinHex);
  if (devops::StatusFailed(pad_read_pin_block(session.handle(), pinBlockValue1, pinBlockValue2, pinHex.data())))
    return CARD_E_PAD_INPUT;
  pinHex.back() = '\0';
  HexToBytes(pinHex.data(), READER_PIN_BLOCK_SIZE, pinBlock);
  return CARD_OK;
}

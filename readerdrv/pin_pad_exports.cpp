// The PIN pad: key downloads and PIN entry. Each entry point runs its own
// device session when it is given no handle, and dispatches no messages.
#include <array>
#include <cstddef>

#include "device_api.h"
#include "device_session.h"
#include "entry_serialisation.h"
#include "hex.h"
#include "hex_to_bytes.h"
#include "port_settings.h"
#include "readerdrv_exports.h"
#include "result_codes.h"
#include "vendor_status.h"

using namespace readerdrv;

namespace {

constexpr int32_t kPadModeKeyDownload = 0;
constexpr int32_t kPadModePinEntry = 1;
constexpr int32_t kPinLength = 6;
constexpr int32_t kPinTimeoutSeconds = 30;
constexpr int kPinBlockLength = 8;
constexpr size_t kTextAreaSize = 100;

// Adds without the overflow of a caller's INT32_MAX being undefined.
int32_t PlusOne(int32_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u); }

// The pad's PIN length and input time-out, set before every PIN entry.
int32_t PreparePinEntry(int32_t handle) {
  if (VendorFailed(pad_set_pin_length(handle, kPinLength))) return kPadInputFailed;
  if (VendorFailed(pad_set_timeout(handle, kPinTimeoutSeconds))) return kPadTimeoutFailed;
  return kOk;
}

}  // namespace

int32_t CARD_CALL Reader_DownloadMainKey(int32_t handle, int32_t a, int32_t b, int32_t c) {
  const EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return kNestedCallRefused;
  DeviceSession session(handle, ReadPortSettings());
  if (!session.ready()) return kOpenFailed;
  pad_set_mode(kPadModeKeyDownload);
  if (VendorFailed(pad_load_main_key(session.handle(), a, b, c))) return kPadMainKeyFailed;
  return kOk;
}

int32_t CARD_CALL Reader_DownloadUserKey(int32_t handle, int32_t userKeyType, int32_t a, int32_t b,
                                         const uint8_t* userKey) {
  const EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return kNestedCallRefused;
  const PortSettings settings = ReadPortSettings();
  // Key types 0 and 1 carry 8 and 16 key bytes; any other type gets an empty
  // key text, for the pad to refuse or ignore as it sees fit.
  const int keyLength = userKeyType == 0 ? 8 : userKeyType == 1 ? 16 : 0;
  if (keyLength > 0 && userKey == nullptr) return kBadParameter;
  DeviceSession session(handle, settings);
  if (!session.ready()) return kOpenFailed;
  pad_set_mode(kPadModeKeyDownload);
  std::array<char, kTextAreaSize> keyText = {};
  if (keyLength > 0) BytesToHex(userKey, keyLength, keyText.data());
  if (VendorFailed(pad_load_work_key(session.handle(), userKeyType, a, b, keyText.data())))
    return kPadWorkKeyFailed;
  return kOk;
}

int32_t CARD_CALL Reader_GetPlanPin(int32_t handle, int32_t a, char* pinText) {
  const EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return kNestedCallRefused;
  const PortSettings settings = ReadPortSettings();
  if (pinText == nullptr) return kBadParameter;
  {
    DeviceSession session(handle, settings);
    if (!session.ready()) return kOpenFailed;
    pad_set_mode(kPadModePinEntry);
    const int32_t prepared = PreparePinEntry(session.handle());
    if (prepared != kOk) return prepared;
    if (VendorFailed(pad_read_plain_pin(session.handle(), PlusOne(a), pinText))) return kPadInputFailed;
  }
  // The PIN keeps its first six characters, after the reader is closed.
  pinText[kPinLength] = '\0';
  return kOk;
}

int32_t CARD_CALL Reader_GetEnPin(int32_t handle, int32_t a, int32_t b, int32_t c, int32_t d, uint8_t* pinBlock) {
  const EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return kNestedCallRefused;
  const PortSettings settings = ReadPortSettings();
  if (pinBlock == nullptr) return kBadParameter;
  DeviceSession session(handle, settings);
  if (!session.ready()) return kOpenFailed;
  pad_set_mode(kPadModePinEntry);
  const int32_t prepared = PreparePinEntry(session.handle());
  if (prepared != kOk) return prepared;
  if (VendorFailed(pad_select_work_key(session.handle(), b, c))) return kPadInputFailed;
  // The pad writes the enciphered block as hexadecimal text; the area is
  // cleared first so that the text ends within it even if the pad wrote none.
  std::array<char, kTextAreaSize> pinHex = {};
  if (VendorFailed(pad_read_pin_block(session.handle(), a, d, pinHex.data()))) return kPadInputFailed;
  pinHex.back() = '\0';
  HexToBytes(pinHex.data(), kPinBlockLength, pinBlock);
  return kOk;
}

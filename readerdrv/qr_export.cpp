// QR codes: through the separate scanner when one answers, otherwise through
// the reader's own QR function.
#include <array>
#include <cstddef>
#include <cstring>

#include "device_api.h"
#include "device_session.h"
#include "entry_serialisation.h"
#include "message_pump.h"
#include "port_settings.h"
#include "readerdrv_exports.h"
#include "card_result_codes.h"

using namespace readerdrv;

namespace {

// The reading operations fill this area with a NUL-terminated text; callers
// take up to 1023 characters and the NUL.
using QrText = std::array<char, devops::kQrTextSize>;
static_assert(devops::kQrTextSize == READER_QR_TEXT_SIZE, "a caller's text holds the device's");

// A text that fills the area without its NUL cannot be handed on.
bool Terminated(const QrText& text) { return std::memchr(text.data(), '\0', text.size()) != nullptr; }

bool ReadThroughScanner(int32_t scanner, int32_t scanParam, QrText& text) {
  plat::PumpMessages();
  if (hy_set_scaner_backlight(scanner, 1) < 0) {
    hy_close_device(scanner);
    return false;
  }
  const bool read = hy_GetTwoDimensionCode(scanner, scanParam, text.data()) >= 0 && Terminated(text);
  hy_set_scaner_backlight(scanner, 0);
  hy_close_device(scanner);
  return read;
}

}  // namespace

int32_t CARD_CALL Reader_GetQrInfo(int32_t handle, int32_t scanParam, char* qrText) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  QrText text = {};
  const PortSettings settings = ReadPortSettings();
  if (qrText == nullptr) return CARD_E_BAD_PARAMETER;

  const int32_t scanner = hy_open_device(settings.portIndex, settings.baudRate);
  if (!devops::ScannerAbsent(scanner)) {
    if (!ReadThroughScanner(scanner, scanParam, text)) return CARD_E_QR;
  } else {
    DeviceSession session(handle, settings);
    if (!session.ready()) return CARD_E_OPEN_READER;
    if (session.ownsHandle()) plat::PumpMessages();
    plat::PumpMessages();
    if (GetTwoDimensionCode(session.handle(), scanParam, text.data()) < 0 || !Terminated(text))
      return CARD_E_QR;
    plat::PumpMessages();
  }
  std::memcpy(qrText, text.data(), std::strlen(text.data()) + 1);
  return CARD_OK;
}

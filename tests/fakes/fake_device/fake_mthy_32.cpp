// The fake scanner library: records its calls and answers from the script.
#include "device_api.h"
#include "fake_call.h"

int32_t CARD_CALL hy_open_device(int32_t port, int32_t baud) {
  return fakedev::Record(FakeOp::ScannerOpen, {port, baud}).result;
}

int32_t CARD_CALL hy_set_scaner_backlight(int32_t handle, int32_t on) {
  return fakedev::Record(FakeOp::ScannerBacklight, {handle, on}).result;
}

int32_t CARD_CALL hy_GetTwoDimensionCode(int32_t handle, int32_t scanParam, char* text) {
  // The answer is kept whole because its data and its result are both used; the other entry points
  // need the result alone.
  const FakeAnswer a = fakedev::Record(FakeOp::ScannerQrCode, {handle, scanParam});
  // text comes without a size, so the limit is passed along explicitly.
  fakedev::WriteData(a, text, devops::kQrTextSize);
  return a.result;
}

int32_t CARD_CALL hy_close_device(int32_t handle) { return fakedev::Record(FakeOp::ScannerClose, {handle}).result; }

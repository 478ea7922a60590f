// mt_32: the identity-card module and its photo files.
#include "backend_holder.h"
#include "device_api.h"

using device::DeviceBackend;

// Nothing here keeps the path. It reaches only the backend that is current at the call, and this
// function does not pass it on to one built later.
int32_t CARD_CALL IDCard_SetPhotoPath(const char* photoDir) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) { return b.IdSetPhotoPath(photoDir); });
}

int32_t CARD_CALL IDCard_ReadCard(int32_t handle, uint8_t* workArea) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) { return b.IdReadCard(handle, workArea); });
}

int32_t CARD_CALL IDCard_GetCardInfo(int32_t handle, int32_t item, char* text) {
  return device::OnBackend(device::kStandInFailure,
                           [&](DeviceBackend& b) { return b.IdGetCardInfo(handle, item, text); });
}

// An exception inside answers -1 here, where the other entry points of this group answer
// kStandInFailure, so the failure value cannot be shared between them.
int32_t CARD_CALL GetFileBase64Buffer(const char* path, char* base64) {
  return device::OnBackend(-1, [&](DeviceBackend& b) { return b.IdFileToBase64(path, base64); });
}

int32_t CARD_CALL DeleteOutputFile(void) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) { return b.IdDeleteOutputFile(); });
}

int32_t CARD_CALL DeleteAllPicture(void) {
  return device::OnBackend(device::kStandInFailure, [&](DeviceBackend& b) { return b.IdDeleteAllPicture(); });
}

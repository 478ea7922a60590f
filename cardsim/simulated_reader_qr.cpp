// The QR operations: the reader's own QR function on a reader handle, and the
// separate scanner with handles of its own. Both fail with a negative value.
#include "simulated_reader.h"

#include <cstring>

namespace cardsim {
namespace {

// Copies the code shown to the device into a QR text area, cut to fit.
int32_t WriteQrText(const std::optional<std::string>& code, char* text) {
  if (text == nullptr || !code) return devops::kSignedFailure;
  size_t n = code->size() < devops::kQrTextSize - 1 ? code->size() : devops::kQrTextSize - 1;
  std::memcpy(text, code->data(), n);
  text[n] = '\0';
  return 0;
}

}  // namespace

int32_t SimulatedReader::ReaderQrCode(int32_t handle, int32_t, char* text) {
  if (!handles_.Holds(HandleKind::Reader, handle) || faults_.Fails(Operation::ReaderQrCode))
    return devops::kSignedFailure;
  return WriteQrText(readerCode_, text);
}

int32_t SimulatedReader::ScannerOpen(int32_t port, int32_t) {
  if (faults_.Fails(Operation::ScannerOpen)) return devops::kOpenRefused;
  if (!scanner_ || port != scanner_->port) return 0;
  int32_t handle = NewHandle(HandleKind::Scanner);
  return handle == devops::kOpenRefused ? 0 : handle;
}

int32_t SimulatedReader::ScannerBacklight(int32_t handle, int32_t) {
  if (!handles_.Holds(HandleKind::Scanner, handle) || faults_.Fails(Operation::ScannerBacklight))
    return devops::kSignedFailure;
  return 0;
}

int32_t SimulatedReader::ScannerQrCode(int32_t handle, int32_t, char* text) {
  if (!handles_.Holds(HandleKind::Scanner, handle) || faults_.Fails(Operation::ScannerQrCode))
    return devops::kSignedFailure;
  return WriteQrText(scanner_->code, text);
}

int32_t SimulatedReader::ScannerClose(int32_t handle) {
  if (!handles_.Holds(HandleKind::Scanner, handle) || faults_.Fails(Operation::ScannerClose))
    return devops::kSignedFailure;
  handles_.Close(HandleKind::Scanner, handle);
  return 0;
}

}  // namespace cardsim

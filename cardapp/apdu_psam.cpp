// The PSAM commands, sent through the contact slot.
#include "apdu_psam.h"
#include "apdu_exchange.h"

namespace cardapp {
namespace {

// Sends one command without Le and hands back the response without its
// status word.
int32_t SendDataCommand(int32_t slot, uint8_t cla, uint8_t ins, int32_t p1, int32_t p2, const uint8_t* data,
                        int32_t length, ByteArea out) {
  CommandApdu command;
  int32_t result = AssembleCommand(command, cla, ins, p1, p2, data, length, kNoLe);
  if (result < 0) return result;
  ResponseArea response;
  const int32_t n = ExchangeWithPsam(slot, command, response);
  if (n < 0) return n;
  const int32_t dataLength = n - kStatusWordSize;
  result = CopyToArea(response.data(), dataLength, out);
  return result < 0 ? result : dataLength;
}

}  // namespace

int32_t PsamSelectFile(int32_t slot, int32_t p1, int32_t p2, const uint8_t* data, int32_t length, ByteArea out) {
  return SendDataCommand(slot, 0x00, 0xA4, p1, p2, data, length, out);
}

int32_t PsamCipherInit(int32_t slot, int32_t length, int32_t p1, int32_t p2, const uint8_t* data, ByteArea out) {
  return SendDataCommand(slot, 0x80, 0x1A, p1, p2, data, length, out);
}

int32_t PsamCipher(int32_t slot, int32_t length, int32_t p1, int32_t p2, const uint8_t* data, ByteArea out) {
  return SendDataCommand(slot, 0x80, 0xFA, p1, p2, data, length, out);
}

}  // namespace cardapp

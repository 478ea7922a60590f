// One command exchange with a CPU card, shared by the contactless and the
// contact path: a pending response (61 xx) is fetched with one GET RESPONSE,
// and a final status word other than 90 00 becomes a result code.
#pragma once

#include <array>
#include <cstdint>

#include "byte_order.h"
#include "device_contract.h"
#include "device_trace.h"
#include "readerdrv.h"

namespace readerdrv {

// The device writes its response straight into the caller's area.
static_assert(devops::kResponseSize == READER_RESPONSE_SIZE, "a caller's response area is the device's");

struct ExchangeCodes {
  int32_t exchangeFailed;  // the device failed, or the answer carries no status word
  int32_t statusBase;      // status word SW becomes -SW - statusBase
  const char* operation;   // the device operation, for the trace
};

// One device exchange, traced when asked for.
template <typename Send>
int32_t SendTraced(Send& send, const char* operation, uint8_t* command, int32_t length, uint8_t* response,
                   uint16_t* received) {
  const int64_t start = DeviceTraceStart();
  const int32_t status = send(command, length, response, received);
  if (start != 0) TraceDeviceExchange(operation, command, length, response, *received, status, start);
  return status;
}

// A length that holds a status word and fits the response area. A device that
// reports more is out of order, and its status word would be read from past
// what it can have written.
inline bool PlausibleLength(uint16_t received) { return received >= 2 && received <= devops::kResponseSize; }

// send(command, length, response, &responseLength) runs one device exchange
// and returns the device status. Returns the response length including the
// status word, or a negative code.
template <typename Send>
int32_t ExchangeCpuCommand(Send&& send, uint8_t* command, int32_t length, uint8_t* response,
                         const ExchangeCodes& codes) {
  uint16_t received = 0;
  if (devops::StatusFailed(SendTraced(send, codes.operation, command, length, response, &received)))
    return codes.exchangeFailed;
  if (!PlausibleLength(received)) return codes.exchangeFailed;

  if (response[received - 2] == 0x61) {
    // The caller's command buffer carries the GET RESPONSE, as callers of this
    // driver have always seen, when it has room for the five bytes; a shorter
    // command keeps its bytes and the driver's own buffer is sent instead.
    std::array<uint8_t, 5> own = {};
    uint8_t* getResponse = length >= 5 ? command : own.data();
    getResponse[0] = 0x00;
    getResponse[1] = 0xC0;
    getResponse[2] = 0x00;
    getResponse[3] = 0x00;
    getResponse[4] = response[received - 1];
    received = 0;
    if (devops::StatusFailed(SendTraced(send, codes.operation, getResponse, 5, response, &received)))
      return codes.exchangeFailed;
    if (!PlausibleLength(received)) return codes.exchangeFailed;
  }

  const int32_t statusWord = BytesToInt(response + received - 2, 2);
  if (statusWord == 0x9000) return received;
  return -statusWord - codes.statusBase;
}

}  // namespace readerdrv

// The device operations a card read uses, behind one interface, so that the
// same sequence can be sent to the device stand-in through its C entry points
// or straight into a simulated reader.
#pragma once

#include <cstdint>

namespace bench {

class ReplayDevice {
 public:
  virtual ~ReplayDevice() = default;
  virtual int32_t Open(int32_t port, int32_t baud) = 0;
  virtual int32_t Close(int32_t handle) = 0;
  virtual int32_t Activate(int32_t handle, uint8_t* serial, uint8_t* answer, uint8_t* answerLength) = 0;
  virtual int32_t Transceive(int32_t handle, const uint8_t* command, int32_t length, uint8_t* response,
                             uint16_t* responseLength) = 0;
  virtual int32_t HaltCard(int32_t handle) = 0;
  virtual int32_t PsamReset(int32_t handle, int32_t slot, int32_t param, uint8_t* answer, uint8_t* answerLength) = 0;
  virtual int32_t PsamTransceive(int32_t handle, int32_t slot, const uint8_t* command, int32_t length,
                                 uint8_t* response, uint16_t* responseLength) = 0;
};

}  // namespace bench

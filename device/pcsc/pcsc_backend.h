// The pcsc backend: real readers through PC/SC. One reader serves the
// contactless field (activation, exchanges, halt), up to four others the PSAM
// slots (reset, exchanges, release); which ones, the configuration says (see
// pcsc_settings.h). Port and speed of the open are not used: PC/SC knows its
// readers. Operations a PC/SC reader cannot do answer "not supported".
//
// The PC/SC session (reader_session.h) lives as long as the backend: its
// context, its choice of readers and the modules' connections are kept from
// one read to the next. Every activation and module reset the driver asks
// for gives a card just reset (card_channel.h); the contactless card is let
// go with a reset when it is halted and at the last close. A card or module
// that stops answering is given up after pcsc_timeout_ms (session_keeper.h).
#pragma once

#include <array>
#include <cstdint>

#include "backend.h"
#include "card_task.h"
#include "pcsc.h"
#include "pcsc_settings.h"
#include "session_keeper.h"

namespace device {
namespace pcsc {

class PcscBackend final : public DeviceBackend {
 public:
  // functions outlives the backend, and the sessions given up.
  PcscBackend(Functions& functions, const PcscSettings& settings);

  bool HasOpenHandles() const override;

  int32_t DevOpen(int32_t port, int32_t baud) override;
  int32_t DevClose(int32_t handle) override;
  int32_t RfActivate(int32_t handle, int32_t mode, uint8_t* serial, uint8_t* answer, uint8_t* answerLength) override;
  int32_t RfTransceive(int32_t handle, const uint8_t* command, int32_t commandLength, uint8_t* response,
                       uint16_t* responseLength) override;
  int32_t RfHaltCpu(int32_t handle) override;
  int32_t RfFind(int32_t handle, int32_t mode, uint8_t* serial) override;
  int32_t RfHalt(int32_t handle) override;
  int32_t SamReset(int32_t handle, int32_t slot, int32_t param, uint8_t* answer, uint8_t* answerLength) override;
  int32_t SamTransceive(int32_t handle, int32_t slot, const uint8_t* command, int32_t commandLength,
                        uint8_t* response, uint16_t* responseLength) override;
  int32_t SamRelease(int32_t handle, int32_t slot) override;
  // Memory cards through the PC/SC storage-card commands (load key FF 82,
  // authenticate FF 86, read FF B0, update FF D6). Value blocks have no such
  // commands: those operations stay "not supported".
  int32_t M1Authenticate(int32_t handle, int32_t keyType, int32_t block, const uint8_t* key) override;
  int32_t M1Read(int32_t handle, int32_t block, uint8_t* data) override;
  int32_t M1Write(int32_t handle, int32_t block, const uint8_t* data) override;

 private:
  static constexpr int kHandleCount = 8;

  bool Open(int32_t handle) const;
  Result Activate(Step step, int channel, uint8_t* serial, uint8_t* answer, uint8_t* answerLength);
  int32_t Exchange(int channel, const uint8_t* command, int32_t commandLength, uint8_t* response,
                   uint16_t* responseLength);
  int32_t Release(int channel, uint32_t disposition);
  // Sends a storage-card command to the card; the data before 90 00 go to
  // data (up to capacity bytes). kRefused when the card answers otherwise.
  int32_t StorageCommand(const uint8_t* command, size_t length, uint8_t* data, size_t capacity);

  SessionKeeper sessions_;
  std::array<int32_t, kHandleCount> handles_{};
  int32_t lastHandle_ = 0;
};

}  // namespace pcsc
}  // namespace device

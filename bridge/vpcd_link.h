// One connection to a virtual reader of the virtual-reader driver (vpcd):
// TCP to its port, messages of a 2-byte big-endian length and a body. A body
// of one byte is a control (power off, power on, reset, send the answer to
// reset); a longer one is a command APDU. Delayed acknowledgements are turned
// off after every read: left on, each exchange waits 40 ms for the timer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace bridge {

enum class Control : uint8_t { PowerOff = 0, PowerOn = 1, Reset = 2, AnswerToReset = 4 };

constexpr size_t kLongestMessage = 0xFFFF;

class VpcdLink {
 public:
  VpcdLink() = default;
  ~VpcdLink() { Close(); }
  VpcdLink(const VpcdLink&) = delete;
  VpcdLink& operator=(const VpcdLink&) = delete;

  // Connects to host:port, trying again for up to waitMs while nothing listens.
  bool Connect(const char* host, uint16_t port, int waitMs);
  void Close();
  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // Reads one message into body (up to capacity bytes); false when the
  // connection has ended or the message does not fit.
  bool Receive(uint8_t* body, size_t capacity, size_t* length);
  bool Send(const uint8_t* body, size_t length);

 private:
  bool ReadFully(uint8_t* out, size_t n);
  int fd_ = -1;
};

}  // namespace bridge

/*
 * Carries length-prefixed messages over one TCP socket, whose descriptor fd_ is -1 while there is
 * none. Connect comes first; Receive and Send then loop until a whole message has passed or the
 * socket fails. Neither closes the socket on failure, so connected() stays true until Close runs.
 */
#include "vpcd_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace bridge {

bool VpcdLink::Connect(const char* host, uint16_t port, int waitMs) {
  Close();
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (inet_pton(AF_INET, host, &address.sin_addr) != 1) return false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
    // A socket whose connect failed is not reused; the next try opens a new one. The deadline is
    // checked after the try, so a waitMs of 0 still makes one.
    Close();
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  int on = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return true;
}

void VpcdLink::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool VpcdLink::ReadFully(uint8_t* out, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = read(fd_, out + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  // Re-armed after every read: the kernel turns quick acknowledgements off again.
  int on = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
  return true;
}

bool VpcdLink::Receive(uint8_t* body, size_t capacity, size_t* length) {
  uint8_t prefix[2];
  if (!ReadFully(prefix, sizeof prefix)) return false;
  // High byte first: 01 04 gives 1 * 256 + 4 = 260.
  size_t n = static_cast<size_t>(prefix[0]) << 8 | prefix[1];
  if (n > capacity) return false;
  if (!ReadFully(body, n)) return false;
  *length = n;
  return true;
}

bool VpcdLink::Send(const uint8_t* body, size_t length) {
  if (length > kLongestMessage) return false;
  // Prefix and body share one buffer so that one write can carry both; with TCP_NODELAY set, a
  // prefix written separately could leave as its own packet.
  uint8_t message[2 + kLongestMessage];
  message[0] = static_cast<uint8_t>(length >> 8);
  message[1] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < length; ++i) message[2 + i] = body[i];
  size_t sent = 0;
  while (sent < length + 2) {
    ssize_t w = write(fd_, message + sent, length + 2 - sent);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    sent += static_cast<size_t>(w);
  }
  return true;
}

}  // namespace bridge

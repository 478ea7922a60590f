#include "tcp_queues.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

namespace testsupport {
namespace {

// The transmit and receive queues of the connection from localPort to
// peerPort, both on 127.0.0.1; false when the table has no such line.
bool Queues(uint16_t localPort, uint16_t peerPort, unsigned long* transmit, unsigned long* receive) {
  std::ifstream table(kTcpTableFile);
  char local[32], peer[32];
  std::snprintf(local, sizeof local, "0100007F:%04X", localPort);
  std::snprintf(peer, sizeof peer, "0100007F:%04X", peerPort);
  for (std::string line; std::getline(table, line);) {
    // "  sl  local_address rem_address   st tx_queue:rx_queue ..."
    char from[32], to[32];
    unsigned state = 0;
    if (std::sscanf(line.c_str(), " %*d: %31s %31s %x %lx:%lx", from, to, &state, transmit, receive) != 5) continue;
    if (std::string(from) == local && std::string(to) == peer) return true;
  }
  return false;
}

}  // namespace

bool TcpQueuesVisible() { return std::ifstream(kTcpTableFile).good(); }

bool AwaitReadByPeer(uint16_t localPort, uint16_t peerPort) {
  for (;;) {
    unsigned long unacknowledged = 1, unread = 1, other = 0;
    if (Queues(localPort, peerPort, &unacknowledged, &other) && Queues(peerPort, localPort, &other, &unread) &&
        unacknowledged == 0 && unread == 0)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace testsupport

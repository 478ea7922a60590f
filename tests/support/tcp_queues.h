// What the system's TCP table says of a loopback connection on 127.0.0.1:
// whether the bytes one end sent have been read by the program at the other
// end. For tests whose next step must come after a server has read what the
// client sent, where the server gives no sign of it.
#pragma once

#include <cstdint>

namespace testsupport {

// Whether this system shows the queues of its TCP connections (Linux, and
// Wine on Linux; not Windows itself).
bool TcpQueuesVisible();

// Waits, however long it takes, until what the end at localPort sent to the end at
// peerPort has been acknowledged and read there: none left unacknowledged on
// this side, none unread on the other.
bool AwaitReadByPeer(uint16_t localPort, uint16_t peerPort);

// The TCP table's file: /proc/net/tcp, as this system's programs open it.
extern const char* const kTcpTableFile;

}  // namespace testsupport

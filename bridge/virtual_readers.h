// The two virtual readers that Debian's vpcd entry opens in pcscd, as the
// bridge fills them, for the programs that wait for them (tests, benchmark).
#pragma once

namespace bridge {

constexpr char kCardReader[] = "Virtual PCD 00 00";  // the card, port 35963
constexpr char kPsamReader[] = "Virtual PCD 00 01";  // the PSAM, port 35964

// Waits up to waitMs until pcscd sees a card in the card reader exactly when
// card is set, and in the PSAM reader exactly when psam is set.
bool WaitUntilReadersHold(bool card, bool psam, int waitMs = 10000);

}  // namespace bridge

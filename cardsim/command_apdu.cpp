/*
 * Splits the bytes by length alone, and fills *out only when the whole command fits one case.
 */
#include "command_apdu.h"

namespace cardsim {

bool ParseCommand(const uint8_t* bytes, size_t length, CommandApdu* out) {
  if (bytes == nullptr || length < 4) return false;
  CommandApdu c;
  c.cla = bytes[0];
  c.ins = bytes[1];
  c.p1 = bytes[2];
  c.p2 = bytes[3];
  if (length == 5) {
    c.hasLe = true;
    c.ne = bytes[4] == 0 ? 256 : bytes[4];
  } else if (length > 5) {
    // With an Lc of 3, 8 bytes in total mean no Le and 9 mean one follows the data.
    size_t lc = bytes[4];
    if (lc == 0) return false;
    if (length == 5 + lc) {
      c.hasLe = false;
    } else if (length == 6 + lc) {
      c.hasLe = true;
      c.ne = bytes[5 + lc] == 0 ? 256 : bytes[5 + lc];
    } else {
      return false;
    }
    c.data = bytes + 5;
    c.lc = lc;
  }
  *out = c;
  return true;
}

}  // namespace cardsim

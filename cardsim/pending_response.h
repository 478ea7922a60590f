// Hands a finished answer to the terminal and keeps what GET RESPONSE fetches.
// Shared by the citizen card and the security modules: both may answer in the
// T=0 manner, where a command that carried data gets 61 xx instead of its data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "command_apdu.h"
#include "response_apdu.h"

namespace cardsim {

class PendingResponse {
 public:
  void Clear() { length_ = offset_ = 0; }

  // result is what the command produced. In T=0 manner, data answering a
  // command that carried data is kept and 61 xx goes out instead; otherwise
  // the answer goes out, or 6C xx when Le asked for fewer bytes than there are.
  void Deliver(const CommandApdu& command, const ResponseApdu& result, bool t0Manner, ResponseApdu* out);

  // GET RESPONSE (00 C0 00 00 Le): the next Le bytes of what is kept.
  void Fetch(const CommandApdu& command, ResponseApdu* out);

 private:
  std::array<uint8_t, kMaxResponseData> data_{};
  size_t length_ = 0;
  size_t offset_ = 0;
};

}  // namespace cardsim

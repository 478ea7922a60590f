// The command loop that the simulated citizen card and the PSAMs share: the
// bytes become a command with every length checked, its class and instruction
// are looked up in the chip's table, GET RESPONSE is served from what the
// previous command left, and the handler's answer goes out in the chip's
// manner (at once, or by 61 xx and GET RESPONSE). A chip declares only its
// table and its handlers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "command_apdu.h"
#include "pending_response.h"
#include "response_apdu.h"
#include "status_words.h"

namespace cardsim {

constexpr uint8_t kIsoClass = 0x00;
constexpr uint8_t kSelectIns = 0xA4;
constexpr uint8_t kGetResponseIns = 0xC0;

// One row of a chip's command table. A row without a handler is GET RESPONSE,
// which the processor serves itself.
template <typename Chip>
struct CommandRoute {
  uint8_t cla;
  uint8_t ins;
  void (Chip::*handler)(const CommandApdu&, ResponseApdu*);
};

template <typename Chip>
constexpr CommandRoute<Chip> GetResponseRoute() {
  return {kIsoClass, kGetResponseIns, nullptr};
}

// The refusal of a command that no row takes: an instruction the chip does
// not know in a class it does know is 6D 00; anything else is 6E 00.
StatusWord UnroutedStatus(bool classKnown, bool insKnown);

class ApduProcessor {
 public:
  // Drops what GET RESPONSE would have fetched.
  void Reset() { pending_.Clear(); }

  // One command in, one answer out (data and status word), through table.
  template <typename Chip, size_t N>
  void Process(Chip& chip, const CommandRoute<Chip> (&table)[N], bool t0Manner, const uint8_t* bytes, size_t length,
               ResponseApdu* out) {
    CommandApdu c;
    if (!Parse(bytes, length, &c, out)) return;
    bool classKnown = false;
    bool insKnown = false;
    for (const CommandRoute<Chip>& route : table) {
      if (route.cla == c.cla && route.ins == c.ins) return Run(chip, route.handler, c, t0Manner, out);
      classKnown = classKnown || route.cla == c.cla;
      insKnown = insKnown || route.ins == c.ins;
    }
    Refuse(UnroutedStatus(classKnown, insKnown), out);
  }

 private:
  // Splits the bytes into c; false, with the refusal in out, when they are no command.
  bool Parse(const uint8_t* bytes, size_t length, CommandApdu* c, ResponseApdu* out);
  void Refuse(StatusWord status, ResponseApdu* out);

  template <typename Chip>
  void Run(Chip& chip, void (Chip::*handler)(const CommandApdu&, ResponseApdu*), const CommandApdu& c, bool t0Manner,
           ResponseApdu* out) {
    if (handler == nullptr) return pending_.Fetch(c, out);
    ResponseApdu result;
    (chip.*handler)(c, &result);
    pending_.Deliver(c, result, t0Manner, out);
  }

  PendingResponse pending_;
};

}  // namespace cardsim

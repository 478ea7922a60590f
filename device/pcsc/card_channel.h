// One reader's card, as the stand-in drives it: connect to it or reset it,
// take its answer to reset from the reader, exchange commands with it, let it
// go. Every activation gives a card in the state a reset leaves it in: reset
// now, or when it was last let go. A failure closes the connection leaving
// the card as it is (pcscd, told to reset a card whose side has gone,
// overlooks the next card put on that reader), so the next activation resets
// it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pcsc.h"
#include "pcsc_settings.h"

namespace device {
namespace pcsc {

using namespace plat::pcsc;

class CardChannel {
 public:
  // The reader this channel drives, for the session of context; an empty
  // name leaves the channel without a reader.
  void Attach(Functions* functions, Context context, const char* readerName);
  // Closes the connection (leaving the card as disposition says) and forgets the reader.
  void Detach(uint32_t disposition);
  bool HasReader() const { return reader_[0] != '\0'; }
  bool Connected() const { return connected_; }
  const char* reader() const { return reader_.data(); }

  // Connects to the card, or resets it when connected (a real reset: the
  // card answers it afresh), and reads its answer to reset into atr (up to
  // capacity bytes). A card connected to that this channel did not leave
  // reset is reset as well. A card found changed since the last connection
  // (taken away and put back) is connected to anew.
  Result Activate(uint8_t* atr, size_t capacity, size_t* atrLength);
  // Sends command and receives the card's answer, its status word last, into
  // response (up to capacity bytes). An answer without a status word is an
  // error. A card reset by someone else is reconnected once and the command
  // sent again; a T=0 card's 6C xx is answered by sending the command again
  // with Le xx. 61 xx is left to the caller, which fetches the rest.
  Result Exchange(const uint8_t* command, size_t commandLength, uint8_t* response, size_t capacity,
                  size_t* responseLength);
  // Ends the connection, leaving the card as disposition says.
  void Release(uint32_t disposition);

 private:
  Result Transmit(const uint8_t* command, size_t commandLength, uint8_t* response, size_t capacity,
                  size_t* responseLength);
  Result Connect();
  Result Reset();
  // After a failure: the card's state is no longer known.
  Result Failed(Result result);

  Functions* functions_ = nullptr;
  Context context_ = 0;
  ReaderName reader_{};
  Card card_ = 0;
  uint32_t protocol_ = 0;
  bool connected_ = false;
  bool leftReset_ = false;  // let go with a reset (or powered off) that PC/SC carried out
};

}  // namespace pcsc
}  // namespace device

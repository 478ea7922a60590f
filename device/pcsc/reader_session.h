// The PC/SC session of the pcsc backend: one context and the readers chosen
// for the contactless field and the PSAM slots, kept from one open of the
// reader to the next. Each open asks only for the reader list: while the
// service answers with the same list, the context, the choice and the
// modules' connections stay as they are, so a read after the first pays no
// context, no reader choice and no module power-up. A list that changed
// makes the readers chosen again; a service that answers it is gone (pcscd
// restarted) makes the context established again, in that same open.
//
// One thread at a time uses a session (see bounded_session.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "card_channel.h"
#include "pcsc.h"
#include "pcsc_settings.h"
#include "reader_listing.h"

namespace device {
namespace pcsc {

// The session's channels: the contactless card first, then the PSAM slots.
constexpr int kCardChannel = 0;
constexpr int kChannelCount = 1 + kSlotCount;
constexpr int SlotChannel(int slot) { return 1 + slot; }

class ReaderSession {
 public:
  ReaderSession(Functions& functions, const PcscSettings& settings);
  ~ReaderSession();
  ReaderSession(const ReaderSession&) = delete;
  ReaderSession& operator=(const ReaderSession&) = delete;

  // At an open of the reader: the context and the readers, kept or renewed
  // as above. A failure means no service, no reader, or a configured name
  // that matches none (message then names the key).
  Result Open(char* message, size_t messageSize);
  CardChannel& Channel(int index) { return channels_[static_cast<size_t>(index)]; }
  // At the last close: a card still connected is let go with a reset, so
  // that nothing it opened outlives the read; the modules stay connected.
  void LetGo();
  // Every connection closed and the context released.
  void End();

 private:
  Result Start(char* message, size_t messageSize);
  void DetachChannels();

  Functions& functions_;
  PcscSettings settings_;
  Context context_ = 0;
  bool established_ = false;
  bool chosen_ = false;
  // The reader list the choice was made from, as PC/SC gave it.
  ReaderList listed_{};
  uint32_t listedLength_ = 0;
  std::array<CardChannel, kChannelCount> channels_{};
};

}  // namespace pcsc
}  // namespace device

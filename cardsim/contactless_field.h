// The reader's contactless field and what lies in it: nothing, a citizen card
// with its operating system, or a memory card. A card in the field is idle
// until it is found or activated; a halted card answers only a wake-up that
// asks for halted cards too. A memory card has no command interface: it is
// found, then served block by block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "citizen_card_os.h"
#include "device_contract.h"
#include "fault_plan.h"
#include "memory_card.h"
#include "profile.h"

namespace cardsim {

class ContactlessField {
 public:
  void PlaceCitizenCard(std::unique_ptr<CardImage> image);
  void PlaceMemoryCard(const MemoryCardProfile& profile);

  // A new session: the card lies in the field again, idle, its chip reset.
  void StartSession();
  void TakeCardAway();
  void PutCardBack();

  // serial receives devops::kSerialSize bytes; answer up to answerCapacity bytes.
  int32_t Activate(int32_t mode, uint8_t* serial, uint8_t* answer, size_t answerCapacity, uint8_t* answerLength);
  // faults decides when the card goes away and which answers come out cut or
  // lengthened.
  int32_t Transceive(const FaultPlan& faults, const uint8_t* command, int32_t commandLength, uint8_t* response,
                     size_t responseCapacity, uint16_t* responseLength);
  int32_t HaltCpu();
  int32_t Find(int32_t mode, uint8_t* serial);
  int32_t Halt();

  // The memory card that Find has just found, or null with the status to
  // answer in *refusal.
  MemoryCard* FoundMemoryCard(int32_t* refusal);

  const CardImage* card() const { return cardImage_.get(); }

 private:
  enum class State { Empty, Idle, Found, Active, Halted };

  bool HoldsCard() const { return cardOs_ != nullptr || memoryCard_ != nullptr; }

  std::unique_ptr<CardImage> cardImage_;
  std::unique_ptr<CitizenCardOs> cardOs_;
  std::unique_ptr<MemoryCard> memoryCard_;
  bool cardInField_ = false;
  State state_ = State::Empty;
  int commands_ = 0;  // since the session started, for the fault plan's removal
};

}  // namespace cardsim

/*
 * Moves one card through the states idle, found, active and halted, and lets the state decide
 * which calls are answered. Activate leads a citizen card to Active, where Transceive passes
 * commands to its operating system; Find leads to Found, where a memory card can be fetched for
 * block work. Placing a card does not put it in the field: that takes StartSession or PutCardBack.
 * Each call checks for an absent card before a wrong state, so the two get different status codes.
 */
#include "contactless_field.h"

#include <cstring>

#include "card_exchange.h"
#include "device_contract.h"

namespace cardsim {
namespace {

// Mode 0 wakes only idle cards; any other mode wakes halted ones too.
bool WakesHalted(int32_t mode) { return mode != 0; }

void CopySerial(const std::vector<uint8_t>& uid, uint8_t* serial) {
  // Clearing first pads a short serial with zeros, and a longer one is cut to the area's size.
  std::memset(serial, 0, devops::kSerialSize);
  std::memcpy(serial, uid.data(), uid.size() < devops::kSerialSize ? uid.size() : devops::kSerialSize);
}

}  // namespace

void ContactlessField::PlaceCitizenCard(std::unique_ptr<CardImage> image) {
  // The operating system keeps a pointer to the image, so the image is stored first and must live
  // as long as it does.
  cardImage_ = std::move(image);
  cardOs_ = std::make_unique<CitizenCardOs>(*cardImage_);
}

void ContactlessField::PlaceMemoryCard(const MemoryCardProfile& profile) {
  memoryCard_ = std::make_unique<MemoryCard>(profile);
}

void ContactlessField::StartSession() {
  PutCardBack();
  commands_ = 0;
  if (cardOs_) cardOs_->Reset();
  if (memoryCard_) memoryCard_->Deselect();
}

void ContactlessField::TakeCardAway() {
  cardInField_ = false;
  state_ = State::Empty;
}

void ContactlessField::PutCardBack() {
  cardInField_ = HoldsCard();
  state_ = cardInField_ ? State::Idle : State::Empty;
}

int32_t ContactlessField::Activate(int32_t mode, uint8_t* serial, uint8_t* answer, size_t answerCapacity,
                                   uint8_t* answerLength) {
  if (serial == nullptr || answer == nullptr || answerLength == nullptr) return devops::status::kBadArgument;
  if (!cardInField_) return devops::status::kNoCard;
  if (state_ == State::Halted && !WakesHalted(mode)) return devops::status::kNoCard;
  if (!cardOs_) return devops::status::kCardNotReady;  // a memory card has no command interface
  // The answer is copied before anything changes, so a refused copy leaves the state and the chip
  // as they were.
  if (!CopyAnswerToReset(cardImage_->atr, answer, answerCapacity, answerLength))
    return devops::status::kBadArgument;
  CopySerial(cardImage_->uid, serial);
  cardOs_->Reset();
  state_ = State::Active;
  return devops::status::kOk;
}

int32_t ContactlessField::Transceive(const FaultPlan& faults, const uint8_t* command, int32_t commandLength,
                                     uint8_t* response, size_t responseCapacity, uint16_t* responseLength) {
  if (!ExchangeAreasValid(command, commandLength, response, responseCapacity, responseLength))
    return devops::status::kBadArgument;
  if (!cardInField_) return devops::status::kNoCard;
  if (state_ != State::Active || !cardOs_) return devops::status::kCardNotReady;
  int removal = faults.profile().cardRemovedAfterCommands;
  // With a limit of 2, commands 1 and 2 are answered and the third finds the card gone. Commands
  // are counted only while a limit is set, and only once the checks above have passed.
  if (removal >= 0 && ++commands_ > removal) {
    TakeCardAway();
    return devops::status::kNoCard;
  }
  ResponseApdu answer;
  cardOs_->Process(command, static_cast<size_t>(commandLength), &answer);
  SendAnswer(faults, Interface::Card, command, commandLength, answer, response, responseCapacity, responseLength);
  return devops::status::kOk;
}

int32_t ContactlessField::HaltCpu() {
  if (!cardInField_) return devops::status::kNoCard;
  if (state_ != State::Active) return devops::status::kCardNotReady;
  state_ = State::Halted;
  return devops::status::kOk;
}

int32_t ContactlessField::Find(int32_t mode, uint8_t* serial) {
  if (serial == nullptr) return devops::status::kBadArgument;
  if (!cardInField_ || (state_ == State::Halted && !WakesHalted(mode))) return devops::status::kNoCard;
  // One of the two cards exists here, because cardInField_ becomes true only when HoldsCard does.
  CopySerial(cardOs_ ? cardImage_->uid : memoryCard_->uid(), serial);
  if (memoryCard_) memoryCard_->Deselect();
  // This also ends an active state: Transceive refuses until Activate is called again.
  state_ = State::Found;
  return devops::status::kOk;
}

int32_t ContactlessField::Halt() {
  if (!cardInField_) return devops::status::kNoCard;
  if (memoryCard_) memoryCard_->Deselect();
  state_ = State::Halted;
  return devops::status::kOk;
}

MemoryCard* ContactlessField::FoundMemoryCard(int32_t* refusal) {
  if (!cardInField_) {
    *refusal = devops::status::kNoCard;
    return nullptr;
  }
  if (!memoryCard_ || state_ != State::Found) {
    *refusal = devops::status::kCardNotReady;
    return nullptr;
  }
  return memoryCard_.get();
}

}  // namespace cardsim

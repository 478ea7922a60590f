// Which reader serves the contactless field and which serve the PSAM slots,
// chosen from the readers PC/SC lists and what each of them holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pcsc_settings.h"

namespace device {
namespace pcsc {

constexpr int kMostReaders = 16;

// One listed reader: its name (inside the list PC/SC gave) and what it holds.
struct ListedReader {
  const char* name = nullptr;
  bool cardPresent = false;
  std::array<uint8_t, 36> atr{};
  size_t atrLength = 0;
};

// Why a reader was chosen, for the diagnosis.
enum class ChoiceReason {
  kNone,               // no reader left
  kNamed,              // the configuration names it (pcsc_reader, pcsc_slotN)
  kContactlessCard,    // it holds a card that answers as a contactless card
  kContactlessName,    // its name says it reads contactless cards
  kHoldsCard,          // the first holding a card
  kFirst,              // the first reader
  kNextLeft,           // the next reader not taken, in order
};

struct ReaderChoice {
  int cardReader = -1;                      // index into the listed readers
  std::array<int, kSlotCount> slotReaders{-1, -1, -1, -1};  // -1: no reader for the slot
  ChoiceReason cardReason = ChoiceReason::kNone;
  std::array<ChoiceReason, kSlotCount> slotReasons{};
};

// Splits PC/SC's list of names (each NUL-terminated, then one more NUL) into
// readers; at most kMostReaders. Returns how many.
int SplitReaderList(const char* names, size_t length, std::array<ListedReader, kMostReaders>* readers);

// Whether an answer to reset is the one PC/SC readers make for a contactless
// card (3B 8n 80 01 ...).
bool IsContactlessAnswer(const uint8_t* atr, size_t length);

// Chooses the readers. False when a configured name matches no reader;
// message then names the key and the name.
bool ChooseReaders(const PcscSettings& settings, const ListedReader* readers, int count, ReaderChoice* choice,
                   char* message, size_t messageSize);

}  // namespace pcsc
}  // namespace device

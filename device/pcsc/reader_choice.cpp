#include "reader_choice.h"

#include <cstdio>
#include <cstring>

namespace device {
namespace pcsc {
namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Whether fragment occurs in name, letter case ignored.
bool Contains(const char* name, const char* fragment) {
  size_t f = std::strlen(fragment);
  for (const char* start = name; *start != '\0'; ++start) {
    size_t i = 0;
    while (i < f && start[i] != '\0' && Lower(start[i]) == Lower(fragment[i])) ++i;
    if (i == f) return true;
  }
  return false;
}

bool Taken(const ReaderChoice& c, int index) {
  if (c.cardReader == index) return true;
  for (int s : c.slotReaders)
    if (s == index) return true;
  return false;
}

// The first reader not yet taken whose name holds fragment; -1 when none.
int Matching(const char* fragment, const ListedReader* readers, int count, const ReaderChoice& c) {
  for (int i = 0; i < count; ++i)
    if (!Taken(c, i) && Contains(readers[i].name, fragment)) return i;
  return -1;
}

// The reader of the contactless field when none is named, among those not
// taken: the first whose card answers as a contactless card, else the first
// whose name says it reads such cards, else the first holding a card, else
// the first.
int ContactlessReader(const ListedReader* readers, int count, const ReaderChoice& c, ChoiceReason* reason) {
  auto first = [&](auto fits) {
    for (int i = 0; i < count; ++i)
      if (!Taken(c, i) && fits(readers[i])) return i;
    return -1;
  };
  int i = first([](const ListedReader& r) { return r.cardPresent && IsContactlessAnswer(r.atr.data(), r.atrLength); });
  *reason = ChoiceReason::kContactlessCard;
  if (i < 0) {
    i = first([](const ListedReader& r) { return Contains(r.name, "PICC") || Contains(r.name, "contactless"); });
    *reason = ChoiceReason::kContactlessName;
  }
  if (i < 0) {
    i = first([](const ListedReader& r) { return r.cardPresent; });
    *reason = ChoiceReason::kHoldsCard;
  }
  if (i < 0) {
    i = first([](const ListedReader&) { return true; });
    *reason = ChoiceReason::kFirst;
  }
  if (i < 0) *reason = ChoiceReason::kNone;
  return i;
}

}  // namespace

int SplitReaderList(const char* names, size_t length, std::array<ListedReader, kMostReaders>* readers) {
  int count = 0;
  size_t at = 0;
  while (at < length && names[at] != '\0' && count < kMostReaders) {
    size_t n = strnlen(names + at, length - at);
    if (at + n >= length) break;  // not terminated within the list
    (*readers)[count++].name = names + at;
    at += n + 1;
  }
  return count;
}

bool IsContactlessAnswer(const uint8_t* atr, size_t length) {
  return length >= 4 && atr[0] == 0x3B && (atr[1] & 0xF0) == 0x80 && atr[2] == 0x80 && atr[3] == 0x01;
}

bool ChooseReaders(const PcscSettings& settings, const ListedReader* readers, int count, ReaderChoice* choice,
                   char* message, size_t messageSize) {
  *choice = ReaderChoice();
  // Named readers first, so that the rest go to what is left.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const char* name = settings.slotReaders[slot].data();
    if (name[0] == '\0') continue;
    choice->slotReaders[slot] = Matching(name, readers, count, *choice);
    choice->slotReasons[slot] = ChoiceReason::kNamed;
    if (choice->slotReaders[slot] < 0) {
      std::snprintf(message, messageSize, "%s: device_config.pcsc_slot%d: no reader matches \"%s\"",
                    settings.origin.data(), slot, name);
      return false;
    }
  }
  const char* cardName = settings.cardReader.data();
  if (cardName[0] != '\0') {
    choice->cardReader = Matching(cardName, readers, count, *choice);
    choice->cardReason = ChoiceReason::kNamed;
    if (choice->cardReader < 0) {
      std::snprintf(message, messageSize, "%s: device_config.pcsc_reader: no reader matches \"%s\"",
                    settings.origin.data(), cardName);
      return false;
    }
  } else {
    choice->cardReader = ContactlessReader(readers, count, *choice, &choice->cardReason);
  }
  int next = 0;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (choice->slotReaders[slot] >= 0) continue;
    while (next < count && Taken(*choice, next)) ++next;
    if (next < count) {
      choice->slotReaders[slot] = next++;
      choice->slotReasons[slot] = ChoiceReason::kNextLeft;
    }
  }
  return true;
}

}  // namespace pcsc
}  // namespace device

// The card library loaded at run time, for the programs that call it
// (cardread, cardd): a library that does not load, or cannot reach its
// driver, is then reported by the program instead of stopping it at start.
#pragma once

#include "card_calls.h"
#include "library.h"

namespace common {

class CardLibrary {
 public:
  // Loads the library under its file name on this system
  // (plat::CardLibraryFileName()), or the file given.
  CardLibrary();
  explicit CardLibrary(const char* fileName);
  ~CardLibrary();
  CardLibrary(const CardLibrary&) = delete;
  CardLibrary& operator=(const CardLibrary&) = delete;

  // True when the library loaded and exports all three entry points.
  bool loaded() const { return calls_.complete(); }
  const CardCalls& calls() const { return calls_; }

 private:
  plat::LibraryHandle library_;
  CardCalls calls_;
};

}  // namespace common

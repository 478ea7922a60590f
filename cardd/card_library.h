// The card library loaded at run time from beside the service, so that a
// library that cannot start (no driver named in its configuration file) gives
// a clear message instead of a program that does not start at all.
#pragma once

#include "card_calls.h"
#include "library.h"

namespace cardd {

class CardLibrary {
 public:
  CardLibrary();
  ~CardLibrary();
  CardLibrary(const CardLibrary&) = delete;
  CardLibrary& operator=(const CardLibrary&) = delete;

  bool loaded() const { return calls_.complete(); }
  const CardCalls& calls() const { return calls_; }

 private:
  plat::LibraryHandle library_;
  CardCalls calls_;
};

// The card library's file name on this system.
const char* CardLibraryFileName();

}  // namespace cardd

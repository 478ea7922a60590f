// The card library as an application loads it: its three exports, looked up
// by name in the library beside this program, with the types of the public
// header. Loaded at run time rather than linked, so that a library that
// refuses to load is reported instead of stopping the program at start.
#pragma once

#include <cstdint>

#include "cardapp.h"
#include "library.h"

namespace cardread {

class CardLibrary {
 public:
  CardLibrary();
  ~CardLibrary();
  CardLibrary(const CardLibrary&) = delete;
  CardLibrary& operator=(const CardLibrary&) = delete;

  bool loaded() const { return readCardInfo_ != nullptr && getQrInfo_ != nullptr && getErrMessage_ != nullptr; }

  int32_t ReadCardInfo(char* info) const { return readCardInfo_(info); }
  int32_t GetQrInfo(int32_t scanParam, char* text) const { return getQrInfo_(scanParam, text); }
  int32_t GetErrMessage(int32_t code, char* message) const { return getErrMessage_(code, message); }

 private:
  plat::LibraryHandle library_;
  decltype(&CardReadCardInfo) readCardInfo_ = nullptr;
  decltype(&CardGetQrInfo) getQrInfo_ = nullptr;
  decltype(&CardGetErrMessage) getErrMessage_ = nullptr;
};

// The file names of the card library and of the reader driver on this system.
const char* CardLibraryFileName();
const char* DriverFileName();

}  // namespace cardread

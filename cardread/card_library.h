// The card library as an application loads it: its three exports, looked up
// by name in the library beside this program.
#pragma once

#include <cstdint>

#include "callconv.h"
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
  int32_t(CARD_CALL* readCardInfo_)(char*) = nullptr;
  int32_t(CARD_CALL* getQrInfo_)(int32_t, char*) = nullptr;
  int32_t(CARD_CALL* getErrMessage_)(int32_t, char*) = nullptr;
};

// The card library's file name on this system.
const char* CardLibraryFileName();

}  // namespace cardread

/*
 * Resolves the exports once and keeps the library open for the object's lifetime, because the
 * function pointers die with the handle.
 */
#include "card_library.h"

namespace cardread {

CardLibrary::CardLibrary() : library_(plat::OpenLibrary(CardLibraryFileName())) {
  // The three pointers stay null, so loaded() is false.
  if (library_ == nullptr) return;
  readCardInfo_ = reinterpret_cast<decltype(readCardInfo_)>(plat::LookupSymbol(library_, "CardReadCardInfo"));
  getQrInfo_ = reinterpret_cast<decltype(getQrInfo_)>(plat::LookupSymbol(library_, "CardGetQrInfo"));
  getErrMessage_ = reinterpret_cast<decltype(getErrMessage_)>(plat::LookupSymbol(library_, "CardGetErrMessage"));
}

CardLibrary::~CardLibrary() {
  if (library_ != nullptr) plat::CloseLibrary(library_);
}

}  // namespace cardread

/*
 * Opens the card library and looks up its entry points, keeping it open until destruction because
 * the pointers are valid only that long.
 */
#include "card_library.h"

namespace cardd {

CardLibrary::CardLibrary() : library_(plat::OpenLibrary(CardLibraryFileName())) {
  // The pointers stay null, so loaded() gives false.
  if (library_ == nullptr) return;
  calls_.readCardInfo = reinterpret_cast<decltype(calls_.readCardInfo)>(plat::LookupSymbol(library_, "CardReadCardInfo"));
  calls_.getQrInfo = reinterpret_cast<decltype(calls_.getQrInfo)>(plat::LookupSymbol(library_, "CardGetQrInfo"));
  calls_.getErrMessage =
      reinterpret_cast<decltype(calls_.getErrMessage)>(plat::LookupSymbol(library_, "CardGetErrMessage"));
}

CardLibrary::~CardLibrary() {
  if (library_ != nullptr) plat::CloseLibrary(library_);
}

}  // namespace cardd

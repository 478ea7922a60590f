#include "card_library.h"

#include "library_names.h"

// The entry point of that name, typed as the public header declares it: one
// token gives both, so they cannot disagree.
#define CARD_ENTRY_POINT(library, function) \
  reinterpret_cast<decltype(&function)>(plat::LookupSymbol(library, #function))

namespace common {

CardLibrary::CardLibrary() : CardLibrary(plat::CardLibraryFileName()) {}

CardLibrary::CardLibrary(const char* fileName) : library_(plat::OpenLibrary(fileName)) {
  if (library_ == nullptr) return;
  calls_.readCardInfo = CARD_ENTRY_POINT(library_, CardReadCardInfo);
  calls_.getQrInfo = CARD_ENTRY_POINT(library_, CardGetQrInfo);
  calls_.getErrMessage = CARD_ENTRY_POINT(library_, CardGetErrMessage);
}

CardLibrary::~CardLibrary() {
  if (library_ != nullptr) plat::CloseLibrary(library_);
}

}  // namespace common

#undef CARD_ENTRY_POINT

#include "reader_listing.h"

#include <cstring>

namespace device {
namespace pcsc {

using namespace plat::pcsc;

Result ListReadersWithState(Functions& functions, Context context, ReaderList* names, uint32_t* length,
                            std::array<ListedReader, kMostReaders>* readers, int* count) {
  *count = 0;
  names->fill('\0');
  *length = static_cast<uint32_t>(names->size() - 1);
  Result r = functions.ListReaders(context, names->data(), length);
  if (r != kSuccess) return r;
  if (*length > names->size() - 1) return kInsufficientBuffer;
  *readers = {};
  *count = SplitReaderList(names->data(), *length, readers);
  if (*count == 0) return kNoReadersAvailable;
  std::array<ReaderState, kMostReaders> states;
  for (int i = 0; i < *count; ++i) states[i].reader = (*readers)[i].name;
  if (functions.GetStatusChange(context, 0, states.data(), static_cast<uint32_t>(*count)) == kSuccess) {
    for (int i = 0; i < *count; ++i) {
      ListedReader& reader = (*readers)[i];
      reader.cardPresent = (states[i].eventState & kStatePresent) != 0;
      reader.atrLength = states[i].atrLength < reader.atr.size() ? states[i].atrLength : reader.atr.size();
      std::memcpy(reader.atr.data(), states[i].atr, reader.atrLength);
    }
  }
  return kSuccess;
}

}  // namespace pcsc
}  // namespace device

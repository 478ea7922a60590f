// The readers the PC/SC service lists, with what each of them holds, read
// without connecting to any: what the reader choice is made from, for the
// pcsc backend and for cardread's diagnosis alike.
#pragma once

#include <array>
#include <cstdint>

#include "pcsc.h"
#include "reader_choice.h"

namespace device {
namespace pcsc {

using namespace plat::pcsc;

using ReaderList = std::array<char, 4096>;

// Lists the readers on context into names (the readers' names point into it;
// *length is the length used) and readers (*count of them). Fails with
// PC/SC's result, or no readers available when the list is empty.
Result ListReadersWithState(Functions& functions, Context context, ReaderList* names, uint32_t* length,
                            std::array<ListedReader, kMostReaders>* readers, int* count);

}  // namespace pcsc
}  // namespace device

/*
 * Gives the Windows file names of the two loadable libraries.
 */
#include "library_names.h"

namespace plat {

const char* CardLibraryFileName() { return "cardapp.dll"; }
const char* DriverFileName() { return "readerdrv.dll"; }

}  // namespace plat

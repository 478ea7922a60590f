#include "library_names.h"

namespace plat {

const char* CardLibraryFileName() { return "cardapp.dll"; }
const char* DriverFileName() { return "readerdrv.dll"; }
const char* ReaderDeviceLibraryFileName() { return "mt_32.dll"; }
const char* ScannerDeviceLibraryFileName() { return "mthy_32.dll"; }

}  // namespace plat

// The file names under which our own libraries are loaded on this system.
#pragma once

namespace plat {

// The card library, as a program loads it by name: found beside the program
// (Windows, and Linux through the program's RUNPATH) or in the library path.
const char* CardLibraryFileName();
// The reader driver, as the configuration file names it.
const char* DriverFileName();
// The device libraries the driver imports: the reader's and the QR scanner's.
const char* ReaderDeviceLibraryFileName();
const char* ScannerDeviceLibraryFileName();

}  // namespace plat

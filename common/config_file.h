// Which copy of the configuration file "CardReader_QK.INI" a reader of its
// keys takes. There are two: ".\CardReader_QK.INI" in the current directory,
// tried first, and "CardReader_QK.INI" in the Windows directory. Each reader
// (the card library, the driver, the stand-in, the trace, cardread, cardd)
// decides by its own keys, then reads all its keys from the copy chosen.
// Nothing here allocates; no file is ever written.
#pragma once

#include <cstdint>
#include <initializer_list>

namespace common {

enum class ConfigCopy { CurrentDirectory, WindowsDirectory };

// When the current directory's copy yields to the Windows directory's.
enum class YieldWhen {
  // It gives none of the deciding keys a value: no file, or the keys missing
  // or empty.
  KeysUnnamed,
  // Only a key written there with an empty value; a missing file or key
  // keeps the current directory's copy. The driver has always read the port
  // so (with its default "101", which is not empty).
  KeyWrittenEmpty,
};

// The copy to read the section's keys from: the current directory's unless
// every one of keys yields there, as `when` says.
ConfigCopy ChooseConfigCopy(const char* section, std::initializer_list<const char*> keys,
                            YieldWhen when = YieldWhen::KeysUnnamed);

// How the copy is named to the profile reader. The card library has always
// named it with a lower-case extension when it reads the PSAM slots; file
// names match without regard to case, so both spellings reach one file.
enum class Extension { Upper, Lower };
const char* ConfigFileName(ConfigCopy copy, Extension extension = Extension::Upper);

// The folder the copy lies in: the current directory, or the Windows
// directory ($WINDIR, else /etc, on Linux). At most size - 1 characters and
// a zero byte; 0 when it cannot be told or does not fit.
uint32_t ConfigFolder(ConfigCopy copy, char* out, uint32_t size);

// The file's name without a folder, as the libraries spell it.
constexpr char kConfigFileBaseName[] = "CardReader_QK.INI";

}  // namespace common

// The reader's port and speed, read afresh from the configuration file by
// every entry point that may open the reader.
#pragma once

#include <cstdint>

namespace readerdrv {

struct PortSettings {
  int32_t portIndex;  // the configured port number minus one
  int32_t baudRate;
};

// "port" and "baud" of section "reader_config": from the current directory's
// file, unless "port" is present there with an empty value, in which case both
// come from the file in the Windows directory.
PortSettings ReadPortSettings();

}  // namespace readerdrv

#include "port_settings.h"

#include <array>

#include "decimal.h"
#include "profile_file.h"

namespace readerdrv {
namespace {

constexpr char kSection[] = "reader_config";
constexpr char kLocalFile[] = ".\\CardReader_QK.INI";
constexpr char kWindowsFile[] = "CardReader_QK.INI";
constexpr uint32_t kValueSize = 50;

}  // namespace

PortSettings ReadPortSettings() {
  const plat::ProfileReadScope oneCheck;  // port and speed from one version of the file
  std::array<char, kValueSize> port = {};
  std::array<char, kValueSize> baud = {};
  const char* file = kLocalFile;
  plat::ReadProfileString(kSection, "port", "101", port.data(), kValueSize, file);
  // The default is not empty, so only a key present with an empty value
  // sends the reading to the Windows directory's file.
  if (port[0] == '\0') {
    file = kWindowsFile;
    plat::ReadProfileString(kSection, "port", "101", port.data(), kValueSize, file);
  }
  plat::ReadProfileString(kSection, "baud", "115200", baud.data(), kValueSize, file);

  PortSettings settings;
  // Wraps as the 32-bit arithmetic of the reader's own tools does, rather
  // than overflowing for a configured port of -2147483648.
  settings.portIndex = static_cast<int32_t>(static_cast<uint32_t>(common::ParseDecimal32(port.data())) - 1u);
  settings.baudRate = common::ParseDecimal32(baud.data());
  return settings;
}

}  // namespace readerdrv

#include "port_settings.h"

#include <array>

#include "config_file.h"
#include "config_keys.h"
#include "decimal.h"
#include "profile_file.h"

namespace readerdrv {
namespace {

using common::config::kReaderSection;
using common::config::kPortKey;
using common::config::kBaudKey;
constexpr uint32_t kValueSize = 50;

}  // namespace

PortSettings ReadPortSettings() {
  const plat::ProfileReadScope oneCheck;  // port and speed from one version of the file
  // The default port is not empty, so only "port" written with an empty value
  // sends the reading to the Windows directory's copy.
  const char* file = common::ConfigFileName(
      common::ChooseConfigCopy(kReaderSection, {kPortKey}, common::YieldWhen::KeyWrittenEmpty));
  std::array<char, kValueSize> port = {};
  std::array<char, kValueSize> baud = {};
  plat::ReadProfileString(kReaderSection, kPortKey, "101", port.data(), kValueSize, file);
  plat::ReadProfileString(kReaderSection, kBaudKey, "115200", baud.data(), kValueSize, file);

  PortSettings settings;
  // Wraps as the 32-bit arithmetic of the reader's own tools does, rather
  // than overflowing for a configured port of -2147483648.
  settings.portIndex = static_cast<int32_t>(static_cast<uint32_t>(common::ParseDecimal32(port.data())) - 1u);
  settings.baudRate = common::ParseDecimal32(baud.data());
  return settings;
}

}  // namespace readerdrv

// Load-time initialisation: sockets, driver name, driver load, the thirteen
// look-ups, the handshake, the PSAM slots. Any failure refuses the load.
#include "config.h"
#include "handshake.h"
#include "library.h"
#include "message_box.h"
#include "module_entry.h"
#include "sockets.h"
#include "library_state.h"
#include "traced_driver.h"

namespace cardapp {
namespace {

// Looks up one entry point; false (and nothing stored) when it is missing.
template <typename Fn>
bool Bind(Fn& slot, const char* name) {
  void* address = plat::LookupSymbol(g_state.driverModule, name);
  if (address == nullptr) return false;
  slot = reinterpret_cast<Fn>(address);
  return true;
}

// In the order of common::kBoundEntryPoints; the first one missing ends the binding.
bool BindEntryPoints() {
  const char* const* name = common::kBoundEntryPoints;
  return Bind(g_state.api.init, name[0]) && Bind(g_state.api.exit, name[1]) &&
         Bind(g_state.api.searchCard, name[2]) && Bind(g_state.api.reset, name[3]) &&
         Bind(g_state.api.proReset, name[4]) && Bind(g_state.api.proHalt, name[5]) &&
         Bind(g_state.api.proCpuCommand, name[6]) && Bind(g_state.api.cpuReset, name[7]) &&
         Bind(g_state.api.cpuApdu, name[8]) && Bind(g_state.api.removeCard, name[9]) &&
         Bind(g_state.api.setCpuPara, name[10]) && Bind(g_state.api.getQrInfo, name[11]) &&
         Bind(g_state.api.config, name[12]);
}

void UnloadDriver() {
  plat::CloseLibrary(g_state.driverModule);
  g_state.driverModule = nullptr;
  g_state.api = {};
}

}  // namespace
}  // namespace cardapp

bool ModuleAttach() {
  using namespace cardapp;
  if (!plat::StartSockets()) {
    plat::ShowMessageBox("Windows 通信端口初始化失败。");
    return false;
  }
  char driverName[kConfigValueSize] = {};
  const common::ConfigCopy configCopy = ReadDriverName(driverName);

  g_state.driverModule = plat::OpenLibrary(driverName);
  if (g_state.driverModule == nullptr) return false;
  if (!BindEntryPoints()) {
    UnloadDriver();
    return false;
  }
  TraceDriverCalls(g_state.api);
  namespace hs = common::handshake;
  if (g_state.api.config(hs::kNumber1, hs::kNumber2, hs::kNumber3, hs::kText1, hs::kText2, hs::kNumber4, hs::kText3,
                         hs::kNumber5) != 0) {
    UnloadDriver();
    return false;
  }
  ReadPsamSlots(configCopy);
  return true;
}

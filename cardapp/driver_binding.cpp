// Load-time initialisation: sockets, driver name, driver load, the thirteen
// look-ups, the handshake, the PSAM slots. Any failure refuses the load.
#include "config.h"
#include "handshake.h"
#include "platform.h"
#include "reader_api.h"
#include "traced_driver.h"

namespace cardapp {
namespace {

// Looks up one entry point; false (and nothing stored) when it is missing.
template <typename Fn>
bool Bind(Fn& slot, const char* name) {
  void* address = plat::LookupSymbol(g_driverModule, name);
  if (address == nullptr) return false;
  slot = reinterpret_cast<Fn>(address);
  return true;
}

// In the order the names are looked up; the first one missing ends the binding.
bool BindEntryPoints() {
  return Bind(g_api.init, "Reader_Init") && Bind(g_api.exit, "Reader_Exit") &&
         Bind(g_api.searchCard, "Reader_SearchCard") && Bind(g_api.reset, "Reader_Reset") &&
         Bind(g_api.proReset, "Reader_ProReset") && Bind(g_api.proHalt, "Reader_ProHalt") &&
         Bind(g_api.proCpuCommand, "Reader_ProCpuCommand") && Bind(g_api.cpuReset, "Reader_CpuReset") &&
         Bind(g_api.cpuApdu, "Reader_CpuApdu") && Bind(g_api.removeCard, "Reader_RemoveCard") &&
         Bind(g_api.setCpuPara, "Reader_SetCpuPara") && Bind(g_api.getQrInfo, "Reader_GetQrInfo") &&
         Bind(g_api.config, "Reader_Config");
}

void UnloadDriver() {
  plat::CloseLibrary(g_driverModule);
  g_driverModule = nullptr;
  g_api = {};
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
  const bool windowsDirectoryCopy = ReadDriverName(driverName);

  g_driverModule = plat::OpenLibrary(driverName);
  if (g_driverModule == nullptr) return false;
  if (!BindEntryPoints()) {
    UnloadDriver();
    return false;
  }
  TraceDriverCalls(g_api);
  if (g_api.config(handshake::kNumber1, handshake::kNumber2, handshake::kNumber3, handshake::kText1,
                   handshake::kText2, handshake::kNumber4, handshake::kText3, handshake::kNumber5) != 0) {
    UnloadDriver();
    return false;
  }
  ReadPsamSlots(windowsDirectoryCopy);
  return true;
}

// The package's custom actions, in a DLL that the installer loads:
//   PrepareSettings  (immediate, before the installation starts) takes each
//                    property given, else the value remembered from the first
//                    install, else the default; refuses a value that cannot
//                    be used, naming the property, before anything is written;
//                    hands the values to the two deferred actions.
//   WriteSettings    (deferred, as the system) writes "CardReader_QK.INI" into
//                    the Windows directory unless someone edited the copy
//                    there, and remembers the values in the registry.
//   UndoSettings     (rollback of WriteSettings, when the installation fails
//                    after it) puts back the file and the remembered values
//                    as they were, unless the file was edited meanwhile.
//   RemoveSettings   (deferred, at uninstall) deletes the file only when it
//                    is still the one that the remembered values make, and
//                    forgets them.
// A copy counts as edited when its bytes differ from the file that the
// remembered values make: no digest to keep, and a file that we never wrote
// (a copy from the zip, or the reader maker's) is never ours to replace.
#include <windows.h>
#include <msi.h>
#include <msiquery.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "install_settings.h"

namespace {

constexpr const char* kRememberedKey = "Software\\CitizenCard\\Settings";
constexpr const char* kProductKey = "Software\\CitizenCard";
constexpr const char* kIniName = "CardReader_QK.INI";
constexpr char kSeparator = '\n';
// The registry names of the remembered values, in the order of kSettingNames.
constexpr std::array<const char*, 4> kRememberedNames = {"Port", "AllowedOrigins", "DeviceBackend", "StandIn"};

std::string Property(MSIHANDLE install, const char* name) {
  DWORD size = 0;
  char empty[1] = "";
  if (MsiGetPropertyA(install, name, empty, &size) != ERROR_MORE_DATA) return {};
  std::vector<char> value(size + 1);
  size = static_cast<DWORD>(value.size());
  if (MsiGetPropertyA(install, name, value.data(), &size) != ERROR_SUCCESS) return {};
  return std::string(value.data(), size);
}

void Say(MSIHANDLE install, INSTALLMESSAGE kind, const std::string& text) {
  PMSIHANDLE record = MsiCreateRecord(1);
  MsiRecordSetStringA(record, 0, text.c_str());
  MsiProcessMessage(install, kind, record);
}

// What the deferred actions get: the Windows directory, whether values were
// remembered, the remembered values, the values of this install.
struct Handover {
  std::string windowsFolder;
  bool remembered = false;
  install::Settings before;
  install::Settings now;

  std::string Join() const {
    std::string text = windowsFolder + kSeparator + (remembered ? "1" : "0");
    for (const auto& value : before) text += kSeparator + value;
    for (const auto& value : now) text += kSeparator + value;
    return text;
  }
  static Handover Split(const std::string& text) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(text);
    while (std::getline(in, field, kSeparator)) fields.push_back(field);
    fields.resize(2 + 2 * install::kSettingNames.size());
    Handover handover;
    handover.windowsFolder = fields[0];
    handover.remembered = fields[1] == "1";
    for (size_t i = 0; i < handover.before.size(); ++i) {
      handover.before[i] = fields[2 + i];
      handover.now[i] = fields[2 + handover.before.size() + i];
    }
    return handover;
  }
  std::string IniPath() const { return windowsFolder + kIniName; }
};

bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return true;
}

bool WriteFile(const std::string& path, const std::string& text) {
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out.write(text.data(), static_cast<std::streamsize>(text.size())) || !out.flush()) return false;
  }
  return MoveFileExA(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool Remember(const install::Settings& settings) {
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kRememberedKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    return false;
  }
  bool written = true;
  for (size_t i = 0; i < settings.size(); ++i) {
    const std::string& value = settings[i];
    written =
        written && RegSetValueExA(key, kRememberedNames[i], 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return written;
}

void Forget() {
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, kRememberedKey);
  // The product's key goes too once nothing else is in it (the package's own
  // values there are removed by the installer first).
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kProductKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  DWORD subkeys = 0;
  DWORD values = 0;
  const bool empty = RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                      nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
                     subkeys == 0 && values == 0;
  RegCloseKey(key);
  if (empty) RegDeleteKeyA(HKEY_LOCAL_MACHINE, kProductKey);
}

bool Removing(MSIHANDLE install) {
  return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, Property(install, "REMOVE").c_str(), -1, "ALL", -1) ==
         CSTR_EQUAL;
}

}  // namespace

extern "C" UINT __stdcall PrepareSettings(MSIHANDLE install) {
  Handover handover;
  handover.windowsFolder = Property(install, "WindowsFolder");
  handover.remembered = !Property(install, "SAVED_PORT").empty();
  for (size_t i = 0; i < handover.before.size(); ++i) {
    const std::string name = install::kSettingNames[i];
    handover.before[i] = Property(install, ("SAVED_" + name).c_str());
    const std::string given = Property(install, name.c_str());
    if (!given.empty()) {
      handover.now[i] = given;
    } else {
      handover.now[i] = handover.remembered ? handover.before[i] : install::kDefaultSettings[i];
    }
  }
  // An uninstall is never refused: it only needs what was remembered.
  if (!Removing(install)) {
    const std::string problem = install::CheckSettings(handover.now);
    if (!problem.empty()) {
      Say(install, INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR), problem);
      return ERROR_INSTALL_FAILURE;
    }
  }
  // Set at uninstall too: the stand-in's components are conditions on
  // STANDIN, and a maker's library where ours would lie is not ours to remove.
  for (size_t i = 0; i < handover.now.size(); ++i) {
    MsiSetPropertyA(install, install::kSettingNames[i], handover.now[i].c_str());
  }
  const std::string data = handover.Join();
  for (const char* action : {"WriteSettings", "UndoSettings", "RemoveSettings"})
    MsiSetPropertyA(install, action, data.c_str());
  return ERROR_SUCCESS;
}

extern "C" UINT __stdcall WriteSettings(MSIHANDLE install) {
  const Handover handover = Handover::Split(Property(install, "CustomActionData"));
  const std::string path = handover.IniPath();
  const std::string wanted = install::RenderIni(handover.now);
  std::string current;
  if (!ReadFile(path, &current) || (handover.remembered && current == install::RenderIni(handover.before))) {
    if (!WriteFile(path, wanted)) {
      Say(install, INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR), path + ": cannot be written");
      return ERROR_INSTALL_FAILURE;
    }
    Say(install, INSTALLMESSAGE_INFO, path + ": written from the settings");
  } else if (current != wanted) {
    Say(install, INSTALLMESSAGE_INFO,
        path + ": edited since the installer wrote it (or not written by it), left as it is");
  }
  if (!Remember(handover.now)) {
    Say(install, INSTALLMESSAGE(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR),
        std::string("HKLM\\") + kRememberedKey + ": the settings cannot be remembered");
    return ERROR_INSTALL_FAILURE;
  }
  return ERROR_SUCCESS;
}

extern "C" UINT __stdcall UndoSettings(MSIHANDLE install) {
  const Handover handover = Handover::Split(Property(install, "CustomActionData"));
  const std::string path = handover.IniPath();
  std::string current;
  if (ReadFile(path, &current) && current == install::RenderIni(handover.now)) {
    if (handover.remembered) {
      WriteFile(path, install::RenderIni(handover.before));
    } else {
      DeleteFileA(path.c_str());
    }
  }
  if (handover.remembered) {
    Remember(handover.before);
  } else {
    Forget();
  }
  return ERROR_SUCCESS;
}

extern "C" UINT __stdcall RemoveSettings(MSIHANDLE install) {
  const Handover handover = Handover::Split(Property(install, "CustomActionData"));
  const std::string path = handover.IniPath();
  std::string current;
  if (ReadFile(path, &current)) {
    if (handover.remembered && current == install::RenderIni(handover.before)) {
      DeleteFileA(path.c_str());
      Say(install, INSTALLMESSAGE_INFO, path + ": removed");
    } else {
      Say(install, INSTALLMESSAGE_INFO, path + ": edited since the installer wrote it, kept");
    }
  }
  Forget();
  return ERROR_SUCCESS;
}

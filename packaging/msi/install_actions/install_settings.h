// The settings that the Windows package takes as public properties and writes
// into the Windows directory's "CardReader_QK.INI": what each property may
// hold, and the file made from them. No Windows calls here: the entry points
// of install_actions.cpp do the installer's part.
#pragma once

#include <array>
#include <string>

namespace install {

// One value per property, in the order of kSettingNames.
using Settings = std::array<std::string, 4>;
constexpr std::array<const char*, 4> kSettingNames = {"PORT", "ALLOWED_ORIGINS", "DEVICE_BACKEND", "STANDIN"};
// The values of a first install that gives none.
const Settings kDefaultSettings = {"17321", "", "pcsc", "1"};

// Empty when every value can be used; else a message that names the property.
std::string CheckSettings(const Settings& settings);

// The file for these settings: the package's template with its three tokens
// (port, origins, backend) replaced.
std::string RenderIni(const Settings& settings);

}  // namespace install

// Reads a simulator profile (JSON, texts in UTF-8) into a ReaderProfile and
// builds the reader from it. Every failure gives one line naming the source
// and the field, and never the value of a key or a PIN.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "profile.h"
#include "simulated_reader.h"

namespace cardsim {

// sourceName appears in messages (a file name, or "built-in sample profile").
bool ParseProfile(std::string_view json, const std::string& sourceName, ReaderProfile* profile, std::string* message);

bool ReadProfileFile(const std::string& path, ReaderProfile* profile, std::string* message);

// Parses and builds: the reader, or null with the message.
std::unique_ptr<SimulatedReader> LoadReader(std::string_view json, const std::string& sourceName, std::string* message);
std::unique_ptr<SimulatedReader> LoadReaderFile(const std::string& path, std::string* message);

}  // namespace cardsim

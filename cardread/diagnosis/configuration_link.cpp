// The configuration file: which copy the card library takes and why, what it
// holds, and every section or key in it that nothing reads.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "card_library_settings.h"
#include "chain.h"
#include "config_keys.h"
#include "library_names.h"

namespace cardread::diagnosis {
namespace {

namespace fs = std::filesystem;
using common::ConfigCopy;
namespace config = common::config;

bool SameIgnoringCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return i == a.size() && b[i] == '\0';
}

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n\v\f";
  const size_t start = text.find_first_not_of(blanks);
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

std::string FolderOf(ConfigCopy copy) {
  char folder[1024] = {};
  common::ConfigFolder(copy, folder, sizeof folder);
  return folder;
}

// The copy in folder, its name matched without regard to case as the
// profile reader matches it; empty when there is none.
std::string CopyIn(const std::string& folder) {
  std::error_code ec;
  if (folder.empty()) return "";
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (SameIgnoringCase(it->path().filename().string(), common::kConfigFileBaseName) &&
        it->is_regular_file(ec))
      return it->path().string();
  }
  return "";
}

struct Section {
  std::string name;
  std::vector<std::string> keys;
};

// The sections and keys of the file as the profile reader takes them: lines
// trimmed, ';' lines comments, a section's name what stands trimmed between
// '[' and the last ']', a key what stands trimmed before the first '='. Keys before
// any section are gathered under a section without a name.
std::vector<Section> ReadLayout(const std::string& path) {
  std::vector<Section> sections(1);
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      const size_t close = line.rfind(']');
      if (close != std::string::npos) sections.push_back({Trimmed(line.substr(1, close - 1)), {}});
      continue;
    }
    const size_t equals = line.find('=');
    if (equals != std::string::npos) sections.back().keys.push_back(Trimmed(line.substr(0, equals)));
  }
  return sections;
}

const config::KnownSection* KnownSectionOf(const std::string& name) {
  for (const config::KnownSection& known : config::kKnownSections)
    if (SameIgnoringCase(name, known.name)) return &known;
  return nullptr;
}

bool IsKnownKey(const config::KnownSection& section, const std::string& key) {
  for (size_t i = 0; i < section.keyCount; ++i)
    if (SameIgnoringCase(key, section.keys[i])) return true;
  return false;
}

std::string KeyList(const config::KnownSection& section) {
  std::string list;
  for (size_t i = 0; i < section.keyCount; ++i) list += (i == 0 ? "" : ", ") + std::string(section.keys[i]);
  return list;
}

std::string SectionList() {
  std::string list;
  for (const config::KnownSection& known : config::kKnownSections)
    list += (list.empty() ? "" : ", ") + std::string(known.name);
  return list;
}

// "; [section] key, key..." for the file, and "; read by nothing: ..." with a
// warning (and its advice) in r when a section or key is read by nothing.
std::string Layout(const std::string& path, LinkReport* r) {
  if (path.empty()) return "";
  std::string text;
  std::vector<std::string> unread;
  std::string knownNames;
  for (const Section& section : ReadLayout(path)) {
    if (section.name.empty()) {
      for (const std::string& key : section.keys) unread.push_back("key " + key + " before any section");
      continue;
    }
    text += "; [" + section.name + "]";
    for (size_t i = 0; i < section.keys.size(); ++i) text += (i == 0 ? " " : ", ") + section.keys[i];
    const config::KnownSection* known = KnownSectionOf(section.name);
    if (known == nullptr) {
      unread.push_back("section [" + section.name + "]");
      if (knownNames.empty()) knownNames = "the sections read are " + SectionList();
      continue;
    }
    for (const std::string& key : section.keys) {
      if (IsKnownKey(*known, key)) continue;
      unread.push_back("key " + key + " in [" + section.name + "]");
      if (knownNames.empty()) knownNames = "[" + section.name + "] is read for " + KeyList(*known);
    }
  }
  if (unread.empty()) return text;
  std::string list;
  for (const std::string& name : unread) list += (list.empty() ? "" : ", ") + name;
  r->verdict = Verdict::kWarning;
  r->advice = "Check the spelling of " + list + ": " + knownNames + ".";
  return text + "; read by nothing: " + list;
}

}  // namespace

LinkReport CheckConfiguration(Chain* chain) {
  LinkReport r{Link::kConfiguration};
  const std::string currentFolder = FolderOf(ConfigCopy::CurrentDirectory);
  const std::string windowsFolder = FolderOf(ConfigCopy::WindowsDirectory);
  const std::string current = CopyIn(currentFolder);
  std::string windows = CopyIn(windowsFolder);
  std::error_code ec;
  // A current folder that is the Windows directory holds one copy, not two.
  if (!current.empty() && !windows.empty() && fs::equivalent(current, windows, ec)) windows.clear();

  // The card library's own choice and read.
  char driver[common::kCardLibraryValueSize] = {};
  chain->copy = common::ReadDriverName(driver);
  chain->driverName = driver;
  const std::string dllname = std::string(config::kDriverSection) + "." + config::kDriverKey;
  const bool local = chain->copy == ConfigCopy::CurrentDirectory;
  const std::string used = local ? current : windows;
  if (chain->driverName.empty()) {
    // The copy most likely meant: the current folder's, where there is one.
    const std::string layout = Layout(current.empty() ? windows : current, &r);
    r.verdict = Verdict::kFault;
    r.found = "no copy names the driver (" + dllname + "): the current folder " + currentFolder +
              (current.empty() ? " has none" : " has " + current) + ", the Windows directory " + windowsFolder +
              (windows.empty() ? " has none" : " has " + windows) + layout;
    const std::string entry = "[" + std::string(config::kDriverSection) + "] " + config::kDriverKey + "=" +
                              plat::DriverFileName();
    r.advice = current.empty() && windows.empty()
                   ? "Put a CardReader_QK.INI with " + entry + " in " + currentFolder + " or " + windowsFolder +
                         " (the sample lies beside cardread), or give one with --config FILE."
                   : "Write " + entry + " into " + (current.empty() ? windows : current) +
                         ", its section and key spelt so.";
    return r;
  }
  r.found = (used.empty() ? (fs::path(FolderOf(chain->copy)) / common::kConfigFileBaseName).string() : used) + ", " +
            (local ? "the current folder's copy, which names " + dllname
                   : (current.empty() ? "the Windows directory's copy (the current folder " + currentFolder +
                                            " has none)"
                                      : "the Windows directory's copy (" + current + " names no " + dllname +
                                            ")"));
  if (local && !windows.empty()) r.found += "; not used: " + windows;
  r.found += Layout(used, &r);
  return r;
}

}  // namespace cardread::diagnosis

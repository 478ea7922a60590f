// The file tree of a simulated chip: dedicated files (the master file,
// applications and their sub-folders) and elementary files, stored flat with
// indices, built once by personalisation and read-only afterwards.
#pragma once

#include <cstdint>
#include <vector>

#include "block_cipher.h"

namespace cardsim {

constexpr int kNone = -1;
constexpr int kMasterFile = 0;
constexpr uint16_t kMasterFileId = 0x3F00;

enum class FileStructure { Transparent, Records };

// Who may read an elementary file: anyone, or a terminal that has passed
// EXTERNAL AUTHENTICATE with the named key of the file's folder.
struct ReadAccess {
  bool free = true;
  uint8_t keyId = 0;
};

struct ElementaryFile {
  int folder = kMasterFile;
  uint16_t fid = 0;
  uint8_t sfi = 0;  // 0: no short identifier
  FileStructure structure = FileStructure::Transparent;
  ReadAccess read;
  std::vector<uint8_t> content;               // transparent files
  std::vector<std::vector<uint8_t>> records;  // record files: each record is tag, length, value
};

// A key that EXTERNAL AUTHENTICATE checks against.
struct CardKey {
  uint8_t id = 0;
  Algorithm algorithm = Algorithm::TripleDes;
  Key128 value{};
};

struct DedicatedFile {
  int parent = kNone;
  uint16_t fid = 0;
  std::vector<uint8_t> name;  // application identifier or DF name; may be empty
  std::vector<CardKey> keys;
};

class FileSystem {
 public:
  FileSystem();  // just the master file, 3F00

  int AddFolder(int parent, uint16_t fid, std::vector<uint8_t> name);
  int AddFile(ElementaryFile file);
  void AddKey(int folder, CardKey key);

  const DedicatedFile& folder(int index) const { return folders_[static_cast<size_t>(index)]; }
  const ElementaryFile& file(int index) const { return files_[static_cast<size_t>(index)]; }

  // The folder whose name is exactly these bytes, or kNone.
  int FindFolderByName(const uint8_t* name, size_t length) const;
  // SELECT by file identifier from the current folder: 3F00, the current
  // folder itself, a child folder, or its parent. Files are looked up apart.
  int FindFolderById(int current, uint16_t fid) const;
  int FindFileById(int folder, uint16_t fid) const;
  int FindFileBySfi(int folder, uint8_t sfi) const;
  const CardKey* FindKey(int folder, uint8_t id) const;

 private:
  std::vector<DedicatedFile> folders_;
  std::vector<ElementaryFile> files_;
};

}  // namespace cardsim

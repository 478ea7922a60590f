/*
 * Keeps folders and files in two vectors and links them by index, so an entry's index is fixed
 * once it is added. Lookups are linear scans that return the first match, which decides between
 * duplicates. Indices passed in are not range-checked and must come from an earlier add or find.
 */
#include "file_system.h"

#include <cstring>
#include <utility>

namespace cardsim {

FileSystem::FileSystem() {
  DedicatedFile master;
  master.fid = kMasterFileId;
  // The master file must be the first entry, since kMasterFile is index 0.
  folders_.push_back(std::move(master));
}

int FileSystem::AddFolder(int parent, uint16_t fid, std::vector<uint8_t> name) {
  DedicatedFile folder;
  folder.parent = parent;
  folder.fid = fid;
  folder.name = std::move(name);
  folders_.push_back(std::move(folder));
  return static_cast<int>(folders_.size()) - 1;
}

int FileSystem::AddFile(ElementaryFile file) {
  files_.push_back(std::move(file));
  return static_cast<int>(files_.size()) - 1;
}

void FileSystem::AddKey(int folder, CardKey key) { folders_[static_cast<size_t>(folder)].keys.push_back(key); }

int FileSystem::FindFolderByName(const uint8_t* name, size_t length) const {
  for (size_t i = 0; i < folders_.size(); ++i) {
    const std::vector<uint8_t>& n = folders_[i].name;
    // Folders without a name are skipped, so a zero-length name matches nothing.
    if (!n.empty() && n.size() == length && std::memcmp(n.data(), name, length) == 0) return static_cast<int>(i);
  }
  return kNone;
}

int FileSystem::FindFolderById(int current, uint16_t fid) const {
  if (fid == kMasterFileId) return kMasterFile;
  const DedicatedFile& here = folder(current);
  // When identifiers repeat, the current folder wins over a child, and a child over the parent.
  if (here.fid == fid) return current;
  for (size_t i = 0; i < folders_.size(); ++i)
    if (folders_[i].parent == current && folders_[i].fid == fid) return static_cast<int>(i);
  if (here.parent != kNone && folder(here.parent).fid == fid) return here.parent;
  return kNone;
}

int FileSystem::FindFileById(int folderIndex, uint16_t fid) const {
  for (size_t i = 0; i < files_.size(); ++i)
    if (files_[i].folder == folderIndex && files_[i].fid == fid) return static_cast<int>(i);
  return kNone;
}

int FileSystem::FindFileBySfi(int folderIndex, uint8_t sfi) const {
  // Files without a short identifier store 0, so searching for 0 would wrongly find one of them.
  if (sfi == 0) return kNone;
  for (size_t i = 0; i < files_.size(); ++i)
    if (files_[i].folder == folderIndex && files_[i].sfi == sfi) return static_cast<int>(i);
  return kNone;
}

const CardKey* FileSystem::FindKey(int folderIndex, uint8_t id) const {
  // The result points into the folder's key vector, so a later AddKey to that folder may
  // invalidate it.
  for (const CardKey& key : folder(folderIndex).keys)
    if (key.id == id) return &key;
  return nullptr;
}

}  // namespace cardsim

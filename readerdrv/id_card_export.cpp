// The identity-card module: the card's text items into the caller's buffers
// and the holder's photo as base64 text.
#include <array>
#include <cstddef>
#include <cstring>

#include "device_api.h"
#include "device_session.h"
#include "entry_serialisation.h"
#include "message_pump.h"
#include "port_settings.h"
#include "readerdrv_exports.h"
#include "card_result_codes.h"

using namespace readerdrv;

namespace {

// The caller's buffer of each item is as large as the module's item area.
static_assert(devops::kIdCardItemSizes[0] == READER_ID_NAME_SIZE && devops::kIdCardItemSizes[1] == READER_ID_SEX_SIZE &&
                  devops::kIdCardItemSizes[2] == READER_ID_NATIONALITY_SIZE &&
                  devops::kIdCardItemSizes[3] == READER_ID_BIRTH_DATE_SIZE &&
                  devops::kIdCardItemSizes[4] == READER_ID_ADDRESS_SIZE &&
                  devops::kIdCardItemSizes[5] == READER_ID_NUMBER_SIZE &&
                  devops::kIdCardItemSizes[6] == READER_ID_AUTHORITY_SIZE &&
                  devops::kIdCardItemSizes[8] == READER_ID_VALID_UNTIL_SIZE,
              "the callers' item buffers are the module's item areas");

// The photo's full path, folder + "\" + file name, must fit here with its NUL.
using PhotoPath = std::array<char, READER_PHOTO_PATH_SIZE>;

struct ItemTarget {
  int32_t item;
  char* buffer;  // the caller's, of the item's size
  size_t size() const { return devops::kIdCardItemSizes[static_cast<size_t>(item)]; }
};

// Joins folder, "\" and file name; false when the file name does not end
// within the work area or the path would not fit.
bool BuildPhotoPath(const char* folder, const uint8_t* workArea, PhotoPath& path) {
  const void* end = std::memchr(workArea, '\0', devops::kIdCardWorkAreaSize);
  if (end == nullptr) return false;
  const char* fileName = reinterpret_cast<const char*>(workArea);
  const size_t folderLength = strnlen(folder, path.size());
  const size_t fileLength = static_cast<const uint8_t*>(end) - workArea;
  if (folderLength + 1 + fileLength >= path.size()) return false;
  std::memcpy(path.data(), folder, folderLength);
  path[folderLength] = '\\';
  std::memcpy(path.data() + folderLength + 1, fileName, fileLength + 1);
  return true;
}

// The module's item call has no size argument: it writes into an area as
// large as the work area, and only a text that ends within the caller's size
// is handed on, so an over-long item cannot run past the caller's buffer.
// Whatever the module left within that size is what the caller would have
// seen had it written there directly, on failure as well; a text without its
// NUL there fails the item and leaves the buffer cleared.
bool ReadItem(int32_t handle, const ItemTarget& target, std::array<char, devops::kIdCardWorkAreaSize>& itemArea) {
  std::memset(target.buffer, 0, target.size());
  std::memset(itemArea.data(), 0, target.size());
  const bool delivered = !devops::StatusFailed(IDCard_GetCardInfo(handle, target.item, itemArea.data()));
  if (std::memchr(itemArea.data(), '\0', target.size()) == nullptr) return false;
  std::memcpy(target.buffer, itemArea.data(), target.size());
  return delivered;
}

// The items, then the photo. false at the first failing step.
bool ReadItemsAndPhoto(int32_t handle, const char* photoDir, const ItemTarget (&items)[8], uint8_t* workArea,
                       char* photoBase64) {
  std::array<char, devops::kIdCardWorkAreaSize> itemArea;
  for (const ItemTarget& target : items) {
    plat::PumpMessages();
    if (!ReadItem(handle, target, itemArea)) return false;
  }
  plat::PumpMessages();
  if (devops::StatusFailed(IDCard_GetCardInfo(handle, devops::kIdCardPhotoItem, reinterpret_cast<char*>(workArea))))
    return false;
  plat::PumpMessages();
  PhotoPath path = {};
  if (!BuildPhotoPath(photoDir, workArea, path)) return false;
  return GetFileBase64Buffer(path.data(), photoBase64) >= 0;
}

}  // namespace

int32_t CARD_CALL Reader_GetPIDInfo(int32_t handle, const char* photoDir, char* item0, char* item1, char* item2,
                                    char* item3, char* item4, char* item5, char* item6, char* item8,
                                    char* photoBase64) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  const PortSettings settings = ReadPortSettings();
  const ItemTarget items[8] = {{0, item0}, {1, item1}, {2, item2}, {3, item3},
                               {4, item4}, {5, item5}, {6, item6}, {8, item8}};
  if (photoDir == nullptr || photoBase64 == nullptr) return CARD_E_BAD_PARAMETER;
  for (const ItemTarget& target : items)
    if (target.buffer == nullptr) return CARD_E_BAD_PARAMETER;

  std::memset(photoBase64, 0, 4);
  DeviceSession session(handle, settings);
  if (!session.ready()) return CARD_E_OPEN_READER;
  if (session.ownsHandle()) plat::PumpMessages();

  plat::PumpMessages();
  // Until the card has been read the module has written no files to delete.
  if (devops::StatusFailed(IDCard_SetPhotoPath(photoDir))) return CARD_E_ID_CARD;
  plat::PumpMessages();
  std::array<uint8_t, devops::kIdCardWorkAreaSize> workArea = {};
  if (devops::StatusFailed(IDCard_ReadCard(session.handle(), workArea.data()))) return CARD_E_ID_CARD;

  const bool read = ReadItemsAndPhoto(session.handle(), photoDir, items, workArea.data(), photoBase64);
  if (read) plat::PumpMessages();
  DeleteOutputFile();
  DeleteAllPicture();
  if (!read) return CARD_E_ID_CARD;
  dev_beep(session.handle(), 2, 5, 1);
  plat::PumpMessages();
  return CARD_OK;
}

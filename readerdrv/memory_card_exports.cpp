// Contactless memory cards: sector keys kept in the driver, sector
// authentication, block and value operations, halt.
#include "device_api.h"
#include "driver_state.h"
#include "entry_serialisation.h"
#include "message_pump.h"
#include "readerdrv_exports.h"
#include "card_result_codes.h"

using namespace readerdrv;

namespace {

// The key table of a key mode (0 or 4), or nullptr for any other mode.
SectorKeyTable* KeyTableOf(int32_t keyMode) {
  // The pointer leads into g_state itself, so what Reader_LoadKey writes through it is what a
  // later Reader_Authentication reads.
  if (keyMode == 0) return &g_state.keysMode0;
  if (keyMode == 4) return &g_state.keysMode4;
  // The two callers treat this differently: Reader_LoadKey reports success without storing,
  // Reader_Authentication fails.
  return nullptr;
}

// Key mode 0 authenticates with the reader's key type 0, mode 4 with type 1.
int32_t VendorKeyTypeOf(int32_t keyMode) { return keyMode == 4 ? 1 : 0; }

// Must hold before a table is indexed, because std::array's operator[] checks no bounds. Sector 16
// is the last one accepted; -1 and 17 are refused.
bool SectorInTable(int32_t sector) { return sector >= 0 && sector < kSectorSlots; }

// The caller's block goes to the device as it is.
static_assert(devops::kBlockSize == READER_BLOCK_SIZE, "a caller's block is the device's block");

// The device's own status value is dropped here: a caller learns which operation failed, not why.
int32_t ResultOf(int32_t status, int32_t failureCode) {
  return devops::StatusFailed(status) ? failureCode : CARD_OK;
}

}  // namespace

// Stores a key for later and does not touch the reader, which is why the handle is ignored. Each
// of the two key modes has its own table, so a sector can hold one key for mode 0 and another for
// mode 4.
int32_t CARD_CALL Reader_LoadKey(int32_t handle, int32_t keyMode, int32_t sector, const uint8_t* key) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  (void)handle;
  plat::PumpMessages();
  SectorKeyTable* table = KeyTableOf(keyMode);
  if (table == nullptr) return CARD_OK;  // other modes have no table: nothing is stored
  // Checked before the copy, so a refused call leaves the key already in the slot unchanged.
  if (!SectorInTable(sector) || key == nullptr) return CARD_E_LOAD_KEY;
  for (int i = 0; i < READER_SECTOR_KEY_SIZE; ++i) (*table)[sector][i] = key[i];
  return CARD_OK;
}

// Takes no key from the caller: it uses the slot Reader_LoadKey filled for the same mode and
// sector, so that call has to come first.
int32_t CARD_CALL Reader_Authentication(int32_t handle, int32_t keyMode, int32_t sector) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  plat::PumpMessages();
  SectorKeyTable* table = KeyTableOf(keyMode);
  // Without a key table or a slot for the sector there is no key to send:
  // the sector is not authenticated.
  if (table == nullptr || !SectorInTable(sector)) return CARD_E_SECTOR_KEY;
  // The device is given a block number, counted at four blocks a sector: sector 3 gives block 12.
  // The check above limits the sector to 16, so the largest result is 64 and the cast cuts nothing
  // off.
  const int32_t firstBlock = static_cast<uint8_t>(sector * 4);
  return ResultOf(m1_authenticate(handle, VendorKeyTypeOf(keyMode), firstBlock, (*table)[sector].data()),
                  CARD_E_SECTOR_KEY);
}

// The block number goes to the device unchanged; it is not combined with the sector last
// authenticated.
int32_t CARD_CALL Reader_Read(int32_t handle, int32_t block, uint8_t* data) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  plat::PumpMessages();
  return ResultOf(m1_read(handle, block, data), CARD_E_READ_BLOCK);
}

int32_t CARD_CALL Reader_Write(int32_t handle, int32_t block, const uint8_t* data) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  plat::PumpMessages();
  return ResultOf(m1_write(handle, block, data), CARD_E_WRITE_BLOCK);
}

// Stored sector keys stay in g_state, so the next card can be authenticated without loading them
// again. CPU cards are halted through Reader_ProHalt, which uses a different device call.
int32_t CARD_CALL Reader_Halt(int32_t handle) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  plat::PumpMessages();
  return ResultOf(rf_halt(handle), CARD_E_HALT);
}

int32_t CARD_CALL Reader_Initval(int32_t handle, int32_t block, int32_t value) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  plat::PumpMessages();
  return ResultOf(m1_init_value(handle, block, value), CARD_E_INIT_VALUE);
}

int32_t CARD_CALL Reader_Readval(int32_t handle, int32_t block, int32_t* value) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  plat::PumpMessages();
  return ResultOf(m1_read_value(handle, block, value), CARD_E_READ_VALUE);
}

// Issues the increment alone; m1_transfer is reached just through Reader_Transfer, as a separate
// call.
int32_t CARD_CALL Reader_Increment(int32_t handle, int32_t block, int32_t value) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  plat::PumpMessages();
  return ResultOf(m1_increment(handle, block, value), CARD_E_INCREMENT);
}

int32_t CARD_CALL Reader_Decrement(int32_t handle, int32_t block, int32_t value) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  plat::PumpMessages();
  return ResultOf(m1_decrement(handle, block, value), CARD_E_DECREMENT);
}

int32_t CARD_CALL Reader_Restore(int32_t handle, int32_t block) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  plat::PumpMessages();
  return ResultOf(m1_restore(handle, block), CARD_E_RESTORE);
}

int32_t CARD_CALL Reader_Transfer(int32_t handle, int32_t block) {
  const common::EntryGuard guard(readerdrv::DriverEntryLock());
  if (guard.Refused()) return CARD_E_NESTED_CALL;
  plat::PumpMessages();
  return ResultOf(m1_transfer(handle, block), CARD_E_TRANSFER);
}

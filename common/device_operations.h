// Every operation of the device libraries, listed once. The declarations the
// reader driver calls, the stand-in's entry points, its backend interface and
// forwarding, the simulator's fault names and the fake device libraries are all
// expanded from these two lists, so an operation is added in one place.
//
// A row: X(Method, export_name, ResultKind, (parameters), (arguments))
//   Method       the name of the operation in C++ (backend methods, enums)
//   export_name  the name the device library exports (ordinal in the comment)
//   ResultKind   how the result reads (device_contract.h, with the sizes of the
//                areas that the comments name)
// On Windows, mt_32's card and PIN-pad operations are also exported (and
// imported by the driver) at the ordinals of the .def file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "device_contract.h"

// ---- libmt_32 / mt_32.dll: reader, cards, PIN pad, identity-card module, QR ----
#define MT_32_OPERATIONS(X)                                                                                   \
  /* @1: a handle; above 0xFFFFFF00 taken as unsigned means the open failed */                                \
  X(DevOpen, dev_open, ReaderHandle, (int32_t port, int32_t baud), (port, baud))                              \
  X(DevClose, dev_close, Status, (int32_t handle), (handle))                                      /* @2 */    \
  X(DevBeep, dev_beep, Status, (int32_t handle, int32_t time, int32_t timePlusTen, int32_t count),            \
    (handle, time, timePlusTen, count))                                                                 /* @5 */    \
  /* @18: find and activate; serial: kSerialSize, answer: the answer to reset (kAnswerToResetSize) */         \
  X(RfActivate, rf_activate, Status,                                                                          \
    (int32_t handle, int32_t mode, uint8_t* serial, uint8_t* answer, uint8_t* answerLength),                  \
    (handle, mode, serial, answer, answerLength))                                                             \
  /* @21: exchange; the response (kResponseSize) ends with the card's status word */                          \
  X(RfTransceive, rf_transceive, Status,                                                                      \
    (int32_t handle, const uint8_t* command, int32_t commandLength, uint8_t* response, uint16_t* responseLength), \
    (handle, command, commandLength, response, responseLength))                                               \
  X(RfHaltCpu, rf_halt_cpu, Status, (int32_t handle), (handle))                                   /* @22 */   \
  X(RfFind, rf_find, Status, (int32_t handle, int32_t mode, uint8_t* serial), (handle, mode, serial)) /* @31 */ \
  X(RfHalt, rf_halt, Status, (int32_t handle), (handle))                                          /* @42 */   \
  /* @25: power up and reset the card in slot 0..3; param is 48 or 16 */                                      \
  X(SamReset, sam_reset, Status,                                                                              \
    (int32_t handle, int32_t slot, int32_t param, uint8_t* answer, uint8_t* answerLength),                    \
    (handle, slot, param, answer, answerLength))                                                              \
  X(SamTransceive, sam_transceive, Status, /* @28 */                                                          \
    (int32_t handle, int32_t slot, const uint8_t* command, int32_t commandLength, uint8_t* response,          \
     uint16_t* responseLength),                                                                               \
    (handle, slot, command, commandLength, response, responseLength))                                         \
  X(SamRelease, sam_release, Status, (int32_t handle, int32_t slot), (handle, slot))              /* @148 */  \
  /* memory cards: blocks of kBlockSize, keys of kSectorKeySize, values 32-bit */                             \
  X(M1Authenticate, m1_authenticate, Status, /* @32 */                                                        \
    (int32_t handle, int32_t keyType, int32_t block, const uint8_t* key), (handle, keyType, block, key))      \
  X(M1Read, m1_read, Status, (int32_t handle, int32_t block, uint8_t* data), (handle, block, data)) /* @33 */ \
  X(M1Write, m1_write, Status, (int32_t handle, int32_t block, const uint8_t* data),                          \
    (handle, block, data))                                                                        /* @35 */   \
  X(M1InitValue, m1_init_value, Status, (int32_t handle, int32_t block, int32_t value),                       \
    (handle, block, value))                                                                       /* @37 */   \
  X(M1ReadValue, m1_read_value, Status, (int32_t handle, int32_t block, int32_t* value),                      \
    (handle, block, value))                                                                       /* @38 */   \
  X(M1Increment, m1_increment, Status, (int32_t handle, int32_t block, int32_t value),                        \
    (handle, block, value))                                                                       /* @39 */   \
  X(M1Decrement, m1_decrement, Status, (int32_t handle, int32_t block, int32_t value),                        \
    (handle, block, value))                                                                       /* @40 */   \
  X(M1Transfer, m1_transfer, Status, (int32_t handle, int32_t block), (handle, block))            /* @41 */   \
  X(M1Restore, m1_restore, Status, (int32_t handle, int32_t block), (handle, block))              /* @43 */   \
  /* PIN pad; pinText and pinHex are kPinTextSize areas, capacity the size of pinText */                      \
  X(PadLoadMainKey, pad_load_main_key, Status, (int32_t handle, int32_t value1, int32_t value2, int32_t value3), \
    (handle, value1, value2, value3))                                                                            /* @118 */  \
  X(PadLoadWorkKey, pad_load_work_key, Status, /* @119 */                                                     \
    (int32_t handle, int32_t keyType, int32_t value1, int32_t value2, const char* keyHex),                    \
    (handle, keyType, value1, value2, keyHex))                                                                \
  X(PadSelectWorkKey, pad_select_work_key, Status, (int32_t handle, int32_t selector1, int32_t selector2),    \
    (handle, selector1, selector2))                                                                               /* @120 */  \
  X(PadSetPinLength, pad_set_pin_length, Status, (int32_t handle, int32_t length), (handle, length)) /* @121 */ \
  X(PadSetTimeout, pad_set_timeout, Status, (int32_t handle, int32_t seconds), (handle, seconds)) /* @122 */  \
  X(PadReadPlainPin, pad_read_plain_pin, Status, (int32_t handle, int32_t capacity, char* pinText),           \
    (handle, capacity, pinText))                                                                  /* @123 */  \
  X(PadReadPinBlock, pad_read_pin_block, Status, (int32_t handle, int32_t value1, int32_t value2, char* pinHex), \
    (handle, value1, value2, pinHex))                                                                       /* @124 */  \
  X(PadSetMode, pad_set_mode, Status, (int32_t mode), (mode))                                     /* @127 */  \
  /* identity-card module (workArea: kIdCardWorkAreaSize) and the reader's QR function (text: kQrTextSize) */ \
  X(IdSetPhotoPath, IDCard_SetPhotoPath, Status, (const char* photoDir), (photoDir))                          \
  X(IdReadCard, IDCard_ReadCard, Status, (int32_t handle, uint8_t* workArea), (handle, workArea))             \
  X(IdGetCardInfo, IDCard_GetCardInfo, Status, (int32_t handle, int32_t item, char* text), (handle, item, text)) \
  X(IdFileToBase64, GetFileBase64Buffer, Signed, (const char* path, char* base64), (path, base64))            \
  X(IdDeleteOutputFile, DeleteOutputFile, Status, (), ())                                                     \
  X(IdDeleteAllPicture, DeleteAllPicture, Status, (), ())                                                     \
  X(ReaderQrCode, GetTwoDimensionCode, Signed, (int32_t handle, int32_t scanParam, char* text),               \
    (handle, scanParam, text))

// ---- libmthy_32 / mthy_32.dll: the QR scanner beside the reader ----
#define MTHY_32_OPERATIONS(X)                                                                                 \
  /* a handle; 0 or above 0xFFFFFF00 taken as unsigned means no scanner */                                    \
  X(ScannerOpen, hy_open_device, ScannerHandle, (int32_t port, int32_t baud), (port, baud))                   \
  X(ScannerBacklight, hy_set_scaner_backlight, Signed, (int32_t handle, int32_t on), (handle, on))            \
  X(ScannerQrCode, hy_GetTwoDimensionCode, Signed, (int32_t handle, int32_t scanParam, char* text),           \
    (handle, scanParam, text))                                                                                \
  X(ScannerClose, hy_close_device, Signed, (int32_t handle), (handle))

#define DEVICE_OPERATIONS(X) MT_32_OPERATIONS(X) MTHY_32_OPERATIONS(X)

namespace devops {

enum class Operation : int32_t {
#define DEVOPS_ENUM_ENTRY(Method, name, kind, params, args) Method,
  DEVICE_OPERATIONS(DEVOPS_ENUM_ENTRY)
#undef DEVOPS_ENUM_ENTRY
  Count
};
constexpr size_t kOperationCount = static_cast<size_t>(Operation::Count);

// The exported name of each operation, in the order of Operation.
constexpr std::string_view kOperationNames[kOperationCount] = {
#define DEVOPS_NAME_ENTRY(Method, name, kind, params, args) #name,
    DEVICE_OPERATIONS(DEVOPS_NAME_ENTRY)
#undef DEVOPS_NAME_ENTRY
};

constexpr std::string_view OperationName(Operation op) {
  size_t i = static_cast<size_t>(op);
  return i < kOperationCount ? kOperationNames[i] : std::string_view();
}

inline bool OperationFromName(std::string_view name, Operation* op) {
  for (size_t i = 0; i < kOperationCount; ++i) {
    if (kOperationNames[i] == name) {
      *op = static_cast<Operation>(i);
      return true;
    }
  }
  return false;
}

}  // namespace devops

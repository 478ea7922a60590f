// The driver's entry points, in the order of their export ordinals. The
// ordinals and the second names (Reader_Anticoll and Reader_Select for
// Reader_Request, Reader_Config_Card for Reader_Reset) come from readerdrv.def
// on Windows and from the link options on Linux.
#pragma once

#include <cstdint>
#include <type_traits>

#include "callconv.h"
#include "reader_driver_api.h"

// ---- Device sessions -------------------------------------------------------
CARD_API int32_t CARD_CALL Reader_Init();                                               // 1
// The driver keeps no handle of its own, so the caller must pass back the one Reader_Init
// returned. A failed close gives CARD_E_CLOSE_READER, and a nested call is refused before the
// device is touched.
CARD_API int32_t CARD_CALL Reader_Exit(int32_t handle);                                 // 2

// ---- Memory cards and beeper ------------------------------------------------
CARD_API int32_t CARD_CALL Reader_LoadKey(int32_t handle, int32_t keyMode, int32_t sector,
                                          const uint8_t* key);                          // 3
// One function answers under three ordinals and three names, so a change to its argument list or
// result reaches the callers of all of them at once.
CARD_API int32_t CARD_CALL Reader_Request(int32_t unused1, int32_t unused2, int32_t unused3);  // 4, 5, 6
CARD_API int32_t CARD_CALL Reader_SearchCard(int32_t handle, int32_t mode, int32_t* serial);   // 7
// Takes the same arguments as Reader_SearchCard, but the assertions at the end of this header
// cover only that one; keep the two lists in step by hand.
CARD_API int32_t CARD_CALL Reader_SearchCard1(int32_t handle, int32_t mode, int32_t* serial);  // 8
CARD_API int32_t CARD_CALL Reader_Authentication(int32_t handle, int32_t keyMode, int32_t sector);  // 9
CARD_API int32_t CARD_CALL Reader_Reset(int32_t handle, int32_t unused);               // 10, 21
// No size goes with data, so the callee cannot check the room; the caller has to provide enough
// for a whole block.
CARD_API int32_t CARD_CALL Reader_Read(int32_t handle, int32_t block, uint8_t* data);        // 11
CARD_API int32_t CARD_CALL Reader_Write(int32_t handle, int32_t block, const uint8_t* data);  // 12
CARD_API int32_t CARD_CALL Reader_Halt(int32_t handle);                                      // 13
CARD_API int32_t CARD_CALL Reader_Initval(int32_t handle, int32_t block, int32_t value);     // 14
CARD_API int32_t CARD_CALL Reader_Readval(int32_t handle, int32_t block, int32_t* value);    // 15
CARD_API int32_t CARD_CALL Reader_Increment(int32_t handle, int32_t block, int32_t value);   // 16
CARD_API int32_t CARD_CALL Reader_Decrement(int32_t handle, int32_t block, int32_t value);   // 17
CARD_API int32_t CARD_CALL Reader_Restore(int32_t handle, int32_t block);                    // 18
CARD_API int32_t CARD_CALL Reader_Transfer(int32_t handle, int32_t block);                   // 19
CARD_API int32_t CARD_CALL Reader_Beep(int32_t handle, int32_t time);                        // 20

// ---- CPU cards ------------------------------------------------------------------
CARD_API int32_t CARD_CALL Reader_SetCpuPara(int32_t handle, int32_t slot, int32_t unused,
                                             int32_t parameter);                        // 22
CARD_API int32_t CARD_CALL Reader_ProReset(int32_t handle, uint8_t* answer);            // 23
CARD_API int32_t CARD_CALL Reader_ProHalt(int32_t handle);                              // 24
// The response area has no size argument. The card library takes a result of 2 or more as the
// count of response bytes including the status word, refuses one its own area cannot hold, and
// passes negative results on as errors.
CARD_API int32_t CARD_CALL Reader_ProCpuCommand(int32_t handle, uint8_t* command, int32_t length,
                                                uint8_t* response);                     // 25
// VendorSlotOf translates slot types into the reader's slots: type 3 becomes slot 2, and a type it
// does not know becomes slot 0.
CARD_API int32_t CARD_CALL Reader_CpuReset(int32_t handle, int32_t slot, uint8_t* answer);  // 26
// Here the length stands before the command, whereas Reader_ProCpuCommand has it after; the
// response area again comes without a size.
CARD_API int32_t CARD_CALL Reader_CpuApdu(int32_t handle, int32_t slot, int32_t length, uint8_t* command,
                                          uint8_t* response);                           // 27
CARD_API int32_t CARD_CALL Reader_RemoveCard(int32_t handle, int32_t slot);             // 28

// ---- PIN pad -------------------------------------------------------------------
CARD_API int32_t CARD_CALL Reader_DownloadMainKey(int32_t handle, int32_t mainKeyValue1, int32_t mainKeyValue2,
                                                  int32_t mainKeyValue3);  // 29
CARD_API int32_t CARD_CALL Reader_DownloadUserKey(int32_t handle, int32_t userKeyType, int32_t workKeyValue1, int32_t workKeyValue2,
                                                  const uint8_t* userKey);              // 30
CARD_API int32_t CARD_CALL Reader_GetPlanPin(int32_t handle, int32_t pinEntryValue, char* pinText);  // 31
CARD_API int32_t CARD_CALL Reader_GetEnPin(int32_t handle, int32_t pinBlockValue1, int32_t workKeySelector1,
                                           int32_t workKeySelector2, int32_t pinBlockValue2,
                                           uint8_t* pinBlock);                          // 32

// ---- Handshake, identity card, QR ---------------------------------------------------
CARD_API int32_t CARD_CALL Reader_Config(int32_t number1, int32_t number2, int32_t number3, const char* text1,
                                         const char* text2, int32_t number4, const char* text3,
                                         int32_t number5);                              // 33
// The item names jump from item6 to item8, so item8 is the tenth argument and photoBase64 the
// eleventh. The output texts are bare pointers without sizes.
CARD_API int32_t CARD_CALL Reader_GetPIDInfo(int32_t handle, const char* photoDir, char* item0, char* item1,
                                             char* item2, char* item3, char* item4, char* item5, char* item6,
                                             char* item8, char* photoBase64);           // 34
// qrText must have room for READER_QR_TEXT_SIZE bytes, the NUL included. It is written only on
// success, because the text is first collected in a local area and then copied with its NUL. The
// handle matters only when no separate scanner answers.
CARD_API int32_t CARD_CALL Reader_GetQrInfo(int32_t handle, int32_t scanParam, char* qrText);  // 35

// The card library binds thirteen of these through the types of
// reader_driver_api.h; a drifting argument list must not compile.
static_assert(std::is_same_v<decltype(&Reader_Init), common::ReaderInitFn>);
static_assert(std::is_same_v<decltype(&Reader_Exit), common::ReaderExitFn>);
// These checks compare types, not meanings: exchanging handle and mode, both int32_t, would still
// compile, while dropping the const of a pointed-to type would not.
static_assert(std::is_same_v<decltype(&Reader_SearchCard), common::ReaderSearchCardFn>);
static_assert(std::is_same_v<decltype(&Reader_Reset), common::ReaderResetFn>);
static_assert(std::is_same_v<decltype(&Reader_ProReset), common::ReaderProResetFn>);
static_assert(std::is_same_v<decltype(&Reader_ProHalt), common::ReaderProHaltFn>);
static_assert(std::is_same_v<decltype(&Reader_ProCpuCommand), common::ReaderProCpuCommandFn>);
static_assert(std::is_same_v<decltype(&Reader_CpuReset), common::ReaderCpuResetFn>);
static_assert(std::is_same_v<decltype(&Reader_CpuApdu), common::ReaderCpuApduFn>);
static_assert(std::is_same_v<decltype(&Reader_RemoveCard), common::ReaderRemoveCardFn>);
static_assert(std::is_same_v<decltype(&Reader_SetCpuPara), common::ReaderSetCpuParaFn>);
static_assert(std::is_same_v<decltype(&Reader_GetQrInfo), common::ReaderGetQrInfoFn>);
// Entry points outside this list, such as Reader_Read or Reader_GetPIDInfo, have no check here, so
// a changed signature there needs its callers looked at by hand.
static_assert(std::is_same_v<decltype(&Reader_Config), common::ReaderConfigFn>);

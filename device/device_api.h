// The device-library operations that the reader driver calls, declared once for
// the driver and for our stand-in that implements them. libmt_32 / mt_32.dll
// holds the reader, card, memory-card, PIN-pad, identity-card and QR operations
// (on Windows the card and PIN-pad ones are also exported, and imported by the
// driver, at the ordinals noted); libmthy_32 / mthy_32.dll holds the scanner.
//
// Statuses: a result whose low 16 bits are 0 means success, unless noted.
#pragma once

#include <cstdint>

#include "callconv.h"

// ---- mt_32: reader ----------------------------------------------------------
// @1: a handle; above 0xFFFFFF00 taken as unsigned means the open failed.
CARD_API int32_t CARD_CALL dev_open(int32_t port, int32_t baud);
CARD_API int32_t CARD_CALL dev_close(int32_t handle);                                             // @2
CARD_API int32_t CARD_CALL dev_beep(int32_t handle, int32_t time, int32_t time2, int32_t count);  // @5

// ---- mt_32: contactless CPU card --------------------------------------------
// @18: find and activate; serial is 10 bytes, answer receives the answer to
// reset (at most 255 bytes, its length in *answerLength).
CARD_API int32_t CARD_CALL rf_activate(int32_t handle, int32_t mode, uint8_t* serial, uint8_t* answer,
                                       uint8_t* answerLength);
// @21: exchange; the response ends with the card's status word.
CARD_API int32_t CARD_CALL rf_transceive(int32_t handle, const uint8_t* command, int32_t commandLength,
                                         uint8_t* response, uint16_t* responseLength);
CARD_API int32_t CARD_CALL rf_halt_cpu(int32_t handle);                             // @22
CARD_API int32_t CARD_CALL rf_find(int32_t handle, int32_t mode, uint8_t* serial);  // @31, no activation
CARD_API int32_t CARD_CALL rf_halt(int32_t handle);                                 // @42

// ---- mt_32: contact slots (PSAMs) ---------------------------------------------
// @25: power up and reset the card in slot 0..3; param is 48 or 16.
CARD_API int32_t CARD_CALL sam_reset(int32_t handle, int32_t slot, int32_t param, uint8_t* answer,
                                     uint8_t* answerLength);
// @28
CARD_API int32_t CARD_CALL sam_transceive(int32_t handle, int32_t slot, const uint8_t* command, int32_t commandLength,
                                          uint8_t* response, uint16_t* responseLength);
CARD_API int32_t CARD_CALL sam_release(int32_t handle, int32_t slot);  // @148

// ---- mt_32: memory cards (blocks are 16 bytes, values 32-bit) -----------------
CARD_API int32_t CARD_CALL m1_authenticate(int32_t handle, int32_t keyType, int32_t block,
                                           const uint8_t* key);                           // @32
CARD_API int32_t CARD_CALL m1_read(int32_t handle, int32_t block, uint8_t* data);         // @33
CARD_API int32_t CARD_CALL m1_write(int32_t handle, int32_t block, const uint8_t* data);  // @35
CARD_API int32_t CARD_CALL m1_init_value(int32_t handle, int32_t block, int32_t value);   // @37
CARD_API int32_t CARD_CALL m1_read_value(int32_t handle, int32_t block, int32_t* value);  // @38
CARD_API int32_t CARD_CALL m1_increment(int32_t handle, int32_t block, int32_t value);    // @39
CARD_API int32_t CARD_CALL m1_decrement(int32_t handle, int32_t block, int32_t value);    // @40
CARD_API int32_t CARD_CALL m1_transfer(int32_t handle, int32_t block);                    // @41
CARD_API int32_t CARD_CALL m1_restore(int32_t handle, int32_t block);                     // @43

// ---- mt_32: PIN pad -------------------------------------------------------------
CARD_API int32_t CARD_CALL pad_load_main_key(int32_t handle, int32_t a, int32_t b, int32_t c);  // @118
CARD_API int32_t CARD_CALL pad_load_work_key(int32_t handle, int32_t keyType, int32_t a, int32_t b,
                                             const char* keyHex);                         // @119
CARD_API int32_t CARD_CALL pad_select_work_key(int32_t handle, int32_t a, int32_t b);     // @120
CARD_API int32_t CARD_CALL pad_set_pin_length(int32_t handle, int32_t length);            // @121
CARD_API int32_t CARD_CALL pad_set_timeout(int32_t handle, int32_t seconds);              // @122
CARD_API int32_t CARD_CALL pad_read_plain_pin(int32_t handle, int32_t a, char* pinText);  // @123
// @124: pinHex receives the PIN block as hexadecimal text (a 100-byte area).
CARD_API int32_t CARD_CALL pad_read_pin_block(int32_t handle, int32_t a, int32_t b, char* pinHex);
CARD_API int32_t CARD_CALL pad_set_mode(int32_t mode);  // @127

// ---- mt_32: identity-card module and the reader's QR function ------------------
CARD_API int32_t CARD_CALL IDCard_SetPhotoPath(const char* photoDir);
CARD_API int32_t CARD_CALL IDCard_ReadCard(int32_t handle, uint8_t* workArea);  // 4000-byte work area
CARD_API int32_t CARD_CALL IDCard_GetCardInfo(int32_t handle, int32_t item, char* text);
CARD_API int32_t CARD_CALL GetFileBase64Buffer(const char* path, char* base64);  // negative = failure
CARD_API int32_t CARD_CALL DeleteOutputFile(void);
CARD_API int32_t CARD_CALL DeleteAllPicture(void);
// Negative = failure; text is a 1024-byte area that receives a NUL-terminated text.
CARD_API int32_t CARD_CALL GetTwoDimensionCode(int32_t handle, int32_t scanParam, char* text);

// ---- mthy_32: QR scanner --------------------------------------------------------
// A handle; 0 or above 0xFFFFFF00 taken as unsigned means no scanner.
CARD_API int32_t CARD_CALL hy_open_device(int32_t port, int32_t baud);
CARD_API int32_t CARD_CALL hy_set_scaner_backlight(int32_t handle, int32_t on);  // negative = failure
CARD_API int32_t CARD_CALL hy_GetTwoDimensionCode(int32_t handle, int32_t scanParam, char* text);
CARD_API int32_t CARD_CALL hy_close_device(int32_t handle);

/* readerdrv: the reader driver. 35 entry points over the reader maker's
 * device libraries: device sessions, contactless and contact CPU cards,
 * memory cards, beeper, PIN pad, identity card and QR codes. The card library
 * loads it under the name its configuration file gives; other programs may
 * load it too.
 *
 * Every argument and result is 32 bits wide. A handle is what Reader_Init
 * returned; the PIN-pad, identity-card and QR entry points also accept 0 or
 * less and then open the reader for that one call. Buffers belong to the
 * caller and carry no length: size them as stated. Most entry points first
 * dispatch the calling thread's pending window messages.
 *
 * The driver keeps process-wide state (the last card's answer to reset, the
 * CPU parameter, the sector keys), so its entry points run one at a time: a
 * call from another thread waits until the running one has returned, and a
 * call made on the thread that is already inside one (from a window procedure
 * that the message pump runs) is refused with CARD_E_NESTED_CALL (-200096).
 * Reader_Request, Reader_Reset, Reader_Config and their second names keep no
 * state and never wait. */
#ifndef READERDRV_H
#define READERDRV_H

#include <stdint.h>

#include "card_call.h"
#include "card_result_codes.h"

/* A sector key of a memory card, and a memory-card block. */
#define READER_SECTOR_KEY_SIZE 6
#define READER_BLOCK_SIZE 16
/* An answer to reset: Reader_ProReset and Reader_CpuReset write at most 100
 * bytes. A longer answer is refused (CARD_E_CPU_RESET, CARD_E_CPU_NO_ANSWER)
 * and nothing is copied. */
#define READER_ANSWER_TO_RESET_SIZE 100
/* The response of Reader_ProCpuCommand and Reader_CpuApdu: up to 256 data
 * bytes and the status word. */
#define READER_RESPONSE_SIZE 258
/* The PIN typed on the pad (Reader_GetPlanPin): six characters and the NUL. */
#define READER_PIN_TEXT_SIZE 7
/* The enciphered PIN block (Reader_GetEnPin). */
#define READER_PIN_BLOCK_SIZE 8
/* The identity card's items (Reader_GetPIDInfo), each buffer cleared to its
 * size before the item is read into it. */
#define READER_ID_NAME_SIZE 31        /* item 0 */
#define READER_ID_SEX_SIZE 4          /* item 1 */
#define READER_ID_NATIONALITY_SIZE 10 /* item 2 */
#define READER_ID_BIRTH_DATE_SIZE 9   /* item 3 */
#define READER_ID_ADDRESS_SIZE 100    /* item 4 */
#define READER_ID_NUMBER_SIZE 19      /* item 5 */
#define READER_ID_AUTHORITY_SIZE 80   /* item 6 */
#define READER_ID_VALID_UNTIL_SIZE 9  /* item 8 */
/* The photo's path, photo_dir + "\" + the module's file name, and its NUL. */
#define READER_PHOTO_PATH_SIZE 100
/* A QR text, 1,023 characters, and the NUL. */
#define READER_QR_TEXT_SIZE 1024

CARD_BEGIN_DECLS

/* ---- Device sessions (ordinals 1, 2) ------------------------------------
 * Reader_Init opens the reader on the port and speed of [reader_config] in
 * CardReader_QK.INI and returns the handle (0 or more) or CARD_E_OPEN_READER. */
CARD_PUBLIC int32_t CARD_CALL Reader_Init(void);
CARD_PUBLIC int32_t CARD_CALL Reader_Exit(int32_t handle);

/* ---- Memory cards and beeper (ordinals 3 to 21) -------------------------
 * key: READER_SECTOR_KEY_SIZE bytes; data: a block of READER_BLOCK_SIZE. */
CARD_PUBLIC int32_t CARD_CALL Reader_LoadKey(int32_t handle, int32_t key_mode, int32_t sector, const uint8_t *key);
/* Reader_Request, Reader_Anticoll and Reader_Select are one function that
 * does nothing and returns 0. */
CARD_PUBLIC int32_t CARD_CALL Reader_Request(int32_t unused1, int32_t unused2, int32_t unused3);
CARD_PUBLIC int32_t CARD_CALL Reader_Anticoll(int32_t unused1, int32_t unused2, int32_t unused3);
CARD_PUBLIC int32_t CARD_CALL Reader_Select(int32_t unused1, int32_t unused2, int32_t unused3);
/* Finds and activates a contactless card; writes its 4-byte serial number. */
CARD_PUBLIC int32_t CARD_CALL Reader_SearchCard(int32_t handle, int32_t mode, int32_t *serial);
CARD_PUBLIC int32_t CARD_CALL Reader_SearchCard1(int32_t handle, int32_t mode, int32_t *serial);
CARD_PUBLIC int32_t CARD_CALL Reader_Authentication(int32_t handle, int32_t key_mode, int32_t sector);
/* Reader_Reset and Reader_Config_Card are one function that returns 0. */
CARD_PUBLIC int32_t CARD_CALL Reader_Reset(int32_t handle, int32_t unused);
CARD_PUBLIC int32_t CARD_CALL Reader_Config_Card(int32_t handle, int32_t unused);
CARD_PUBLIC int32_t CARD_CALL Reader_Read(int32_t handle, int32_t block, uint8_t *data);
CARD_PUBLIC int32_t CARD_CALL Reader_Write(int32_t handle, int32_t block, const uint8_t *data);
CARD_PUBLIC int32_t CARD_CALL Reader_Halt(int32_t handle);
CARD_PUBLIC int32_t CARD_CALL Reader_Initval(int32_t handle, int32_t block, int32_t value);
CARD_PUBLIC int32_t CARD_CALL Reader_Readval(int32_t handle, int32_t block, int32_t *value);
CARD_PUBLIC int32_t CARD_CALL Reader_Increment(int32_t handle, int32_t block, int32_t value);
CARD_PUBLIC int32_t CARD_CALL Reader_Decrement(int32_t handle, int32_t block, int32_t value);
CARD_PUBLIC int32_t CARD_CALL Reader_Restore(int32_t handle, int32_t block);
CARD_PUBLIC int32_t CARD_CALL Reader_Transfer(int32_t handle, int32_t block);
CARD_PUBLIC int32_t CARD_CALL Reader_Beep(int32_t handle, int32_t time);

/* ---- CPU cards (ordinals 22 to 28) --------------------------------------
 * answer: READER_ANSWER_TO_RESET_SIZE bytes; response: READER_RESPONSE_SIZE.
 * The exchanges return the length of the answer including its two status
 * bytes. A status word other than 90 00 comes back as a negative code:
 * -(SW1 * 256 + SW2) - CARD_CONTACTLESS_STATUS_BASE (Reader_ProCpuCommand) or
 * - CARD_CONTACT_STATUS_BASE (Reader_CpuApdu). When the card answers 61 xx,
 * the driver fetches the answer with GET RESPONSE, written over the first
 * five bytes of a command of five bytes or more. Note the two argument
 * orders. */
CARD_PUBLIC int32_t CARD_CALL Reader_SetCpuPara(int32_t handle, int32_t slot, int32_t unused, int32_t parameter);
CARD_PUBLIC int32_t CARD_CALL Reader_ProReset(int32_t handle, uint8_t *answer);
CARD_PUBLIC int32_t CARD_CALL Reader_ProHalt(int32_t handle);
CARD_PUBLIC int32_t CARD_CALL Reader_ProCpuCommand(int32_t handle, uint8_t *command, int32_t length,
                                                   uint8_t *response);
CARD_PUBLIC int32_t CARD_CALL Reader_CpuReset(int32_t handle, int32_t slot, uint8_t *answer);
CARD_PUBLIC int32_t CARD_CALL Reader_CpuApdu(int32_t handle, int32_t slot, int32_t length, uint8_t *command,
                                             uint8_t *response);
CARD_PUBLIC int32_t CARD_CALL Reader_RemoveCard(int32_t handle, int32_t slot);

/* ---- PIN pad (ordinals 29 to 32) ----------------------------------------
 * user_key: 8 bytes for key type 0, 16 for type 1; pin_text:
 * READER_PIN_TEXT_SIZE; pin_block: READER_PIN_BLOCK_SIZE. */
CARD_PUBLIC int32_t CARD_CALL Reader_DownloadMainKey(int32_t handle, int32_t main_key_value1, int32_t main_key_value2,
                                                     int32_t main_key_value3);
CARD_PUBLIC int32_t CARD_CALL Reader_DownloadUserKey(int32_t handle, int32_t user_key_type, int32_t work_key_value1,
                                                     int32_t work_key_value2, const uint8_t *user_key);
CARD_PUBLIC int32_t CARD_CALL Reader_GetPlanPin(int32_t handle, int32_t pin_entry_value, char *pin_text);
CARD_PUBLIC int32_t CARD_CALL Reader_GetEnPin(int32_t handle, int32_t pin_block_value1, int32_t work_key_selector1,
                                              int32_t work_key_selector2, int32_t pin_block_value2,
                                              uint8_t *pin_block);

/* ---- Handshake, identity card, QR (ordinals 33 to 35) ------------------- */
/* The compatibility handshake of the card library: 0 for the agreed values,
 * CARD_E_BAD_PARAMETER otherwise. */
CARD_PUBLIC int32_t CARD_CALL Reader_Config(int32_t number1, int32_t number2, int32_t number3, const char *text1,
                                            const char *text2, int32_t number4, const char *text3, int32_t number5);
/* item0 ... item8: READER_ID_*_SIZE each; photo_base64: as large as the base64
 * text of the module's photo file and its NUL; the photo's path must fit
 * READER_PHOTO_PATH_SIZE. */
CARD_PUBLIC int32_t CARD_CALL Reader_GetPIDInfo(int32_t handle, const char *photo_dir, char *item0, char *item1,
                                                char *item2, char *item3, char *item4, char *item5, char *item6,
                                                char *item8, char *photo_base64);
/* qr_text: READER_QR_TEXT_SIZE bytes. */
CARD_PUBLIC int32_t CARD_CALL Reader_GetQrInfo(int32_t handle, int32_t scan_param, char *qr_text);

CARD_END_DECLS

#endif /* READERDRV_H */

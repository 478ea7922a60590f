/* cardapp: reads the holder's data from a citizen card on the reader, reads a
 * QR code, and turns any result code into a one-line message.
 *
 * Texts are NUL-terminated GBK (code page 936) byte strings. Every buffer
 * belongs to the caller; no length is passed, so it must hold at least the
 * size named here.
 *
 * CardReadCardInfo and CardGetQrInfo run one at a time: a call from another
 * thread waits until the running one has returned, and a call made on the
 * thread that is already inside one (from a window procedure that the
 * driver's message pump runs) is refused with CARD_E_NESTED_CALL (-200096).
 * CardGetErrMessage keeps no state and never waits.
 *
 * The library finds its reader driver through the configuration file
 * "CardReader_QK.INI" (section [dllname_config], key dllname), first in the
 * current directory, then in the Windows directory (on Linux $WINDIR, else
 * /etc). On Windows a library whose driver cannot be bound refuses to load;
 * on Linux it loads and every call that needs the driver returns
 * CARD_E_LIBRARY_LOAD. */
#ifndef CARDAPP_H
#define CARDAPP_H

#include <stdint.h>

#include "card_call.h"
#include "card_result_codes.h"

/* The holder line of CardReadCardInfo: six fields, each ended by '|'
 * (card number|name|identity number|identity type|sex|contact card number|),
 * at most 118 bytes and the NUL. */
#define CARD_HOLDER_INFO_SIZE 119
/* The longest message of CardGetErrMessage, 83 bytes, and the NUL. */
#define CARD_MESSAGE_SIZE 84
/* The longest QR text, 1,023 characters, and the NUL. */
#define CARD_QR_TEXT_SIZE 1024

/* The scan parameter that the test program passes to CardGetQrInfo. */
#define CARD_QR_SCAN_PARAM 20

CARD_BEGIN_DECLS

/* Ordinal 1. Writes the message of any code into message (at least
 * CARD_MESSAGE_SIZE bytes). Always returns 0. */
CARD_PUBLIC int32_t CARD_CALL CardGetErrMessage(int32_t code, char *message);

/* Ordinal 2. Opens the reader, reads the card in the field, closes the
 * reader. Writes the holder line into info (at least CARD_HOLDER_INFO_SIZE
 * bytes). Returns 0, or a negative result code. */
CARD_PUBLIC int32_t CARD_CALL CardReadCardInfo(char *info);

/* Ordinal 3. Reads a QR code through the reader's scanner; scan_param is
 * passed to the driver unchanged. Writes the text into qr_text (at least
 * CARD_QR_TEXT_SIZE bytes). Returns the driver's result: 0, or negative. */
CARD_PUBLIC int32_t CARD_CALL CardGetQrInfo(int32_t scan_param, char *qr_text);

CARD_END_DECLS

#endif /* CARDAPP_H */

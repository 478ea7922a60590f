/*
 * Holds a constant table of the card system's result codes, each with its number, its name and,
 * where these libraries return it, the libraries concerned, the cause and the remedy. Two macros
 * build the entries: one for codes that are returned, one for codes that are merely catalogued and
 * carry no text of their own. CodeNotes hands out the table and its length, and two shared
 * sentences are there for the entries without text. Everything is fixed at compile time, so no
 * call has to come first.
 */
#include "code_notes.h"

#include "card_result_codes.h"

namespace reference {

// No table entry points to this text: a catalogued entry has a null cause, and whoever prints the
// table has to put this sentence in its place.
const char* const kNotReturnedCause =
    "Not returned by these libraries; the catalogue shares it with other programs of the card system.";
// The counterpart for a null remedy. Cause and remedy are null together, so one test is enough to
// choose both sentences.
const char* const kNotReturnedRemedy = "Look at the program that reported it.";

namespace {

// The name is used twice, as the value and, through #name, as its spelling, so the two cannot
// drift apart. RETURNED(CARD_E_HALT, "readerdrv", ...) becomes {CARD_E_HALT, "CARD_E_HALT",
// "readerdrv", ...}. Commas inside the quoted texts do not split the macro's arguments.
#define RETURNED(name, source, cause, remedy) {name, #name, source, cause, remedy}
// The source is an empty string but cause and remedy are null, so source can be printed as it is
// while the other two need a test first. When a library starts to return such a code, its entry
// has to change to RETURNED with all three texts.
#define CATALOGUED(name) {name, #name, "", nullptr, nullptr}

// The hints are arrays at namespace scope, so their addresses are constants that the constexpr
// table can hold. Adjacent literals are joined without a gap, which is why each piece but the last
// ends in a space.
constexpr char kReaderHint[] =
    "Check that the reader is connected and powered, that `port` and `baud` in [reader_config] "
    "of CardReader_QK.INI are the reader's, and that no other program holds it.";
// Shared by the entries for searching, halting, resetting and exchanging with a card, so a change
// of wording has to suit all four.
constexpr char kHoldStill[] = "Lay the card flat on the reader, keep it still until the read ends, and try again.";
// Shared by the sector key, block and value-block entries. CARD_E_LOAD_KEY has its own remedy
// instead, because there the key mode or sector number is at fault and not the card.
constexpr char kMemoryCard[] = "The memory card refused or left the field: check the sector key and block number, "
                               "hold the card still and try again.";
// Serves codes from both cardapp and readerdrv, so it names the settings for the slot and not a
// call of either library.
constexpr char kPsamHint[] =
    "Check that the security module (PSAM) sits in the slot that `psamid` or `sipsamid` in [reader_config] names.";
// Used for refused keys as well as for PIN entry, hence the cable comes first and the time limit
// second.
constexpr char kPadHint[] = "Check the PIN pad's cable and try again; the holder enters the PIN within the time set.";

// The array has no written size, so an entry can be added or removed without changing a count
// elsewhere. Callers get the entries in the order written here. Nothing checks for a code listed
// twice; each code should keep a single entry, as a search by value would stop at the first.
constexpr CodeNote kNotes[] = {
    RETURNED(CARD_E_OPEN_READER, "cardapp, readerdrv", "The reader could not be opened.", kReaderHint),
    RETURNED(CARD_E_CLOSE_READER, "readerdrv", "Closing the reader failed.",
             "Unplug and reconnect the reader; restart the program if the next read also fails."),
    RETURNED(CARD_E_LOAD_KEY, "readerdrv", "A memory-card sector key could not be stored (bad key mode or sector).",
             "Check the key mode (0 or 4) and the sector number passed to Reader_LoadKey."),
    CATALOGUED(CARD_E_REQUEST),
    CATALOGUED(CARD_E_SELECT),
    RETURNED(CARD_E_SEARCH_CARD, "cardapp, readerdrv", "No card answered in the reader's field.", kHoldStill),
    RETURNED(CARD_E_SECTOR_KEY, "readerdrv", "The memory card refused the sector key.", kMemoryCard),
    RETURNED(CARD_E_READ_BLOCK, "readerdrv", "A memory-card block could not be read.", kMemoryCard),
    RETURNED(CARD_E_WRITE_BLOCK, "readerdrv", "A memory-card block could not be written.", kMemoryCard),
    CATALOGUED(CARD_E_RESET_RF),
    CATALOGUED(CARD_E_ANTICOLLISION),
    RETURNED(CARD_E_HALT, "readerdrv", "The card could not be halted.", kHoldStill),
    RETURNED(CARD_E_CPU_RESET, "cardapp",
             "The card gave no usable answer to reset (none, or too short to identify it).", kHoldStill),
    RETURNED(CARD_E_CPU_EXCHANGE, "cardapp, readerdrv",
             "A command to the card failed or its answer was unusable; usually the card moved away.", kHoldStill),
    RETURNED(CARD_E_INIT_VALUE, "readerdrv", "A value block could not be initialised.", kMemoryCard),
    RETURNED(CARD_E_READ_VALUE, "readerdrv", "A value block could not be read.", kMemoryCard),
    RETURNED(CARD_E_INCREMENT, "readerdrv", "A value block could not be increased.", kMemoryCard),
    RETURNED(CARD_E_DECREMENT, "readerdrv", "A value block could not be decreased.", kMemoryCard),
    RETURNED(CARD_E_RESTORE, "readerdrv", "A value block could not be restored.", kMemoryCard),
    RETURNED(CARD_E_TRANSFER, "readerdrv", "A value block could not be transferred.", kMemoryCard),
    CATALOGUED(CARD_E_BLOCK_CHECKSUM),
    CATALOGUED(CARD_E_CARD_TYPE),
    CATALOGUED(CARD_E_CPU_NOT_INSERTED),
    CATALOGUED(CARD_E_CPU_NOT_REMOVED),
    RETURNED(CARD_E_CPU_NO_ANSWER, "readerdrv", "The card in a contact slot (a PSAM) did not answer its reset.",
             kPsamHint),
    RETURNED(CARD_E_CPU_UNSUPPORTED, "readerdrv", "A command to the card in a contact slot (a PSAM) failed.",
             kPsamHint),
    CATALOGUED(CARD_E_CPU_COMMAND_LENGTH),
    RETURNED(CARD_E_CPU_COMMAND_PARAMETER, "cardapp",
             "The security module's answer could not be used for the card's authentication.", kPsamHint),
    CATALOGUED(CARD_E_CPU_ACCESS),
    CATALOGUED(CARD_E_CPU_CHECKSUM),
    CATALOGUED(CARD_E_CITY_CODE),
    CATALOGUED(CARD_E_CARD_NUMBER),
    CATALOGUED(CARD_E_CARD_CHECK_CODE),
    CATALOGUED(CARD_E_CARD_NOT_ENABLED),
    CATALOGUED(CARD_E_CARD_DISABLED),
    CATALOGUED(CARD_E_CARD_BLOCKLISTED),
    CATALOGUED(CARD_E_CARD_EXPIRED),
    CATALOGUED(CARD_E_PURSE_BALANCE),
    CATALOGUED(CARD_E_PURSE_LIMIT),
    CATALOGUED(CARD_E_CARD_STATE),
    CATALOGUED(CARD_E_CPU_COMMUNICATION_SETTING),
    RETURNED(CARD_E_RF_RESET, "cardapp", "The reader's radio-frequency module could not be reset.",
             "Unplug and reconnect the reader, then try again."),
    RETURNED(CARD_E_CPU_PARAMETER, "cardapp", "The security module's slot could not be set up.", kPsamHint),
    CATALOGUED(CARD_E_READER_CARD_TYPE),
    CATALOGUED(CARD_E_UPDATE_MAC),
    CATALOGUED(CARD_E_SECURITY_CODE),
    CATALOGUED(CARD_E_MAC1),
    CATALOGUED(CARD_E_MAC2),
    CATALOGUED(CARD_E_MONTHLY_TICKET),
    RETURNED(CARD_E_PAD_MAIN_KEY, "readerdrv",
             "The PIN pad refused its main key. This code has no message of its own.", kPadHint),
    RETURNED(CARD_E_PAD_WORK_KEY, "readerdrv", "The PIN pad refused a work key.", kPadHint),
    RETURNED(CARD_E_PAD_INPUT, "readerdrv", "The PIN could not be read from the PIN pad.", kPadHint),
    RETURNED(CARD_E_PAD_TIMEOUT, "readerdrv", "No PIN was entered in time.", kPadHint),
    CATALOGUED(CARD_E_PAD_CANCELLED),
    CATALOGUED(CARD_E_PURSE_PIN_1_LEFT),
    CATALOGUED(CARD_E_PURSE_PIN_2_LEFT),
    CATALOGUED(CARD_E_PURSE_PIN_3_LEFT),
    CATALOGUED(CARD_E_PURSE_PIN_4_LEFT),
    CATALOGUED(CARD_E_PURSE_PIN_5_LEFT),
    CATALOGUED(CARD_E_PURSE_PIN_LOCKED),
    CATALOGUED(CARD_E_SOCIAL_PIN_1_LEFT),
    CATALOGUED(CARD_E_SOCIAL_PIN_2_LEFT),
    CATALOGUED(CARD_E_SOCIAL_PIN_3_LEFT),
    CATALOGUED(CARD_E_SOCIAL_PIN_4_LEFT),
    CATALOGUED(CARD_E_SOCIAL_PIN_5_LEFT),
    CATALOGUED(CARD_E_SOCIAL_PIN_LOCKED),
    CATALOGUED(CARD_E_PIN_LENGTH),
    CATALOGUED(CARD_E_CITY_PSAM_RESET),
    CATALOGUED(CARD_E_SOCIAL_PSAM_RESET),
    RETURNED(CARD_E_ID_CARD, "readerdrv", "The identity card could not be read, or its photo not written.",
             "Lay the identity card on the reader's identity-card area; check that the photo folder is writable."),
    CATALOGUED(CARD_E_PARK_INFO),
    RETURNED(CARD_E_TRANSACTION_UNSUPPORTED, "cardapp, readerdrv",
             "A call was made on a thread already inside a call of the same library (a window procedure that "
             "the driver's message pump runs); it is refused rather than waiting for itself (CARD_E_NESTED_CALL).",
             "Make the call after the running call has returned, not from a message handler inside it."),
    CATALOGUED(CARD_E_ENCRYPTOR_UNREACHABLE),
    RETURNED(CARD_E_BAD_PARAMETER, "cardapp, readerdrv",
             "An argument was refused (a missing buffer, a slot or length out of range), or the driver "
             "refused the card library's handshake.",
             "Check the arguments of the call; check that the driver named in CardReader_QK.INI is the one "
             "built with the card library."),
    RETURNED(CARD_E_LIBRARY_LOAD, "cardapp (Linux)",
             "The card library could not bind its reader driver when it was loaded.",
             "Check `dllname` in [dllname_config] of CardReader_QK.INI, and that the driver and the device "
             "libraries lie beside the card library (`cardread` names the file it used)."),
    CATALOGUED(CARD_E_TRANSPORT_CARD_FILE),
    RETURNED(CARD_E_QR, "readerdrv", "No QR code was read (none shown in time, or no scanner answered).",
             "Show the code to the scanner again; check the scanner's cable and the reader's port."),
    CATALOGUED(CARD_E_CARD_UPGRADE),
    CATALOGUED(CARD_E_HTTP_DATA),
    CATALOGUED(CARD_E_BANK_CARD_NUMBER),
    CATALOGUED(CARD_E_JSON),
    CATALOGUED(CARD_E_CAMERA_COUNT),
    CATALOGUED(CARD_E_CAMERA_CONNECT),
    CATALOGUED(CARD_E_CAMERA_COLOUR_SPACE),
    CATALOGUED(CARD_E_CAMERA_RESOLUTION),
    CATALOGUED(CARD_E_CAMERA_PREVIEW_START),
    CATALOGUED(CARD_E_CAMERA_PREVIEW_STOP),
    CATALOGUED(CARD_E_CAMERA_AUTO_CROP),
    CATALOGUED(CARD_E_CAMERA_COMPRESSION),
    CATALOGUED(CARD_E_CAMERA_ROTATION),
    CATALOGUED(CARD_E_CAMERA_DPI),
    CATALOGUED(CARD_E_CAMERA_BIT_DEPTH),
    CATALOGUED(CARD_E_CAMERA_CAPTURE),
    CATALOGUED(CARD_E_CAMERA_PREVIEW_AREA),
    CATALOGUED(CARD_E_CAMERA_INIT),
    CATALOGUED(CARD_E_PHOTO_BASE64),
    CATALOGUED(CARD_E_PHOTO_UPLOAD),
};

#undef RETURNED
#undef CATALOGUED

}  // namespace

// count is written without a null check, so the caller must pass a valid pointer. The length is
// the table's size divided by that of one entry: 120 bytes of 40-byte entries would give 3.
const CodeNote* CodeNotes(int* count) {
  *count = static_cast<int>(sizeof kNotes / sizeof kNotes[0]);
  // The table has static storage: the pointer stays valid for the whole run and must not be freed.
  // It no longer carries the array's length, so a loop has to stop at count, as no closing entry
  // marks the end.
  return kNotes;
}

}  // namespace reference

// Placeholder device libraries: a reader that is never attached. Every open
// fails and every operation reports failure, until the simulator backend arrives.
#include "device_api.h"


// These definitions carry the same names as those in the export files, so a library can link one
// set or the other, not both. The casts to void mark the parameters as deliberately unused, which
// keeps compilers from warning about them.
int32_t CARD_CALL dev_open(int32_t port, int32_t baud) { (void)port; (void)baud; return -1; }
// Closing fails for whatever handle is given, including the -1 that dev_open returned, so a caller
// cannot take success here as a sign that a reader was open.
int32_t CARD_CALL dev_close(int32_t handle) { (void)handle; return -1; }
int32_t CARD_CALL dev_beep(int32_t handle, int32_t time, int32_t time2, int32_t count) { (void)handle; (void)time; (void)time2; (void)count; return -1; }
// serial, answer and answerLength are left as the caller had them. A length set to 0 before the
// call is still 0 afterwards, and one never set stays unset, so the result has to be checked
// first.
int32_t CARD_CALL rf_activate(int32_t handle, int32_t mode, uint8_t* serial, uint8_t* answer, uint8_t* answerLength) { (void)handle; (void)mode; (void)serial; (void)answer; (void)answerLength; return -1; }
// Neither buffer is touched and commandLength is not examined, so a null pointer or a bad length
// gives the same -1 as a proper command.
int32_t CARD_CALL rf_transceive(int32_t handle, const uint8_t* command, int32_t commandLength, uint8_t* response, uint16_t* responseLength) { (void)handle; (void)command; (void)commandLength; (void)response; (void)responseLength; return -1; }
int32_t CARD_CALL rf_halt_cpu(int32_t handle) { (void)handle; return -1; }
int32_t CARD_CALL rf_find(int32_t handle, int32_t mode, uint8_t* serial) { (void)handle; (void)mode; (void)serial; return -1; }
int32_t CARD_CALL rf_halt(int32_t handle) { (void)handle; return -1; }
// The slot number is not checked: a slot in range and one out of range fail alike.
int32_t CARD_CALL sam_reset(int32_t handle, int32_t slot, int32_t param, uint8_t* answer, uint8_t* answerLength) { (void)handle; (void)slot; (void)param; (void)answer; (void)answerLength; return -1; }
int32_t CARD_CALL sam_transceive(int32_t handle, int32_t slot, const uint8_t* command, int32_t commandLength, uint8_t* response, uint16_t* responseLength) { (void)handle; (void)slot; (void)command; (void)commandLength; (void)response; (void)responseLength; return -1; }
int32_t CARD_CALL sam_release(int32_t handle, int32_t slot) { (void)handle; (void)slot; return -1; }
// The key is not read, so this -1 says nothing about whether the key is right.
int32_t CARD_CALL m1_authenticate(int32_t handle, int32_t keyType, int32_t block, const uint8_t* key) { (void)handle; (void)keyType; (void)block; (void)key; return -1; }
int32_t CARD_CALL m1_read(int32_t handle, int32_t block, uint8_t* data) { (void)handle; (void)block; (void)data; return -1; }
int32_t CARD_CALL m1_write(int32_t handle, int32_t block, const uint8_t* data) { (void)handle; (void)block; (void)data; return -1; }
int32_t CARD_CALL m1_init_value(int32_t handle, int32_t block, int32_t value) { (void)handle; (void)block; (void)value; return -1; }
// The number behind value is not changed. Since -1 is also a possible stored value, only the
// return value tells failure from data.
int32_t CARD_CALL m1_read_value(int32_t handle, int32_t block, int32_t* value) { (void)handle; (void)block; (void)value; return -1; }
int32_t CARD_CALL m1_increment(int32_t handle, int32_t block, int32_t value) { (void)handle; (void)block; (void)value; return -1; }
int32_t CARD_CALL m1_decrement(int32_t handle, int32_t block, int32_t value) { (void)handle; (void)block; (void)value; return -1; }
int32_t CARD_CALL m1_transfer(int32_t handle, int32_t block) { (void)handle; (void)block; return -1; }
int32_t CARD_CALL m1_restore(int32_t handle, int32_t block) { (void)handle; (void)block; return -1; }
int32_t CARD_CALL pad_load_main_key(int32_t handle, int32_t a, int32_t b, int32_t c) { (void)handle; (void)a; (void)b; (void)c; return -1; }
int32_t CARD_CALL pad_load_work_key(int32_t handle, int32_t keyType, int32_t a, int32_t b, const char* keyHex) { (void)handle; (void)keyType; (void)a; (void)b; (void)keyHex; return -1; }
int32_t CARD_CALL pad_select_work_key(int32_t handle, int32_t a, int32_t b) { (void)handle; (void)a; (void)b; return -1; }
int32_t CARD_CALL pad_set_pin_length(int32_t handle, int32_t length) { (void)handle; (void)length; return -1; }
int32_t CARD_CALL pad_set_timeout(int32_t handle, int32_t seconds) { (void)handle; (void)seconds; return -1; }
// pinText does not even receive a terminating zero, so a caller that prints it without checking
// the result reads whatever the buffer held before.
int32_t CARD_CALL pad_read_plain_pin(int32_t handle, int32_t a, char* pinText) { (void)handle; (void)a; (void)pinText; return -1; }
int32_t CARD_CALL pad_read_pin_block(int32_t handle, int32_t a, int32_t b, char* pinHex) { (void)handle; (void)a; (void)b; (void)pinHex; return -1; }
int32_t CARD_CALL pad_set_mode(int32_t mode) { (void)mode; return -1; }
// The folder is not remembered, and no later call here depends on it.
int32_t CARD_CALL IDCard_SetPhotoPath(const char* photoDir) { (void)photoDir; return -1; }
int32_t CARD_CALL IDCard_ReadCard(int32_t handle, uint8_t* workArea) { (void)handle; (void)workArea; return -1; }
int32_t CARD_CALL IDCard_GetCardInfo(int32_t handle, int32_t item, char* text) { (void)handle; (void)item; (void)text; return -1; }
// The path is not opened, and base64 gets no terminator.
int32_t CARD_CALL GetFileBase64Buffer(const char* path, char* base64) { (void)path; (void)base64; return -1; }
// No file is removed; the same holds for DeleteAllPicture.
int32_t CARD_CALL DeleteOutputFile(void) { return -1; }
int32_t CARD_CALL DeleteAllPicture(void) { return -1; }
int32_t CARD_CALL GetTwoDimensionCode(int32_t handle, int32_t scanParam, char* text) { (void)handle; (void)scanParam; (void)text; return -1; }
// The one function here that returns 0 instead of -1, the same value that the forwarding
// hy_open_device passes for its failure. A caller that tests only for a negative result would take
// this 0 for a handle.
int32_t CARD_CALL hy_open_device(int32_t port, int32_t baud) { (void)port; (void)baud; return 0; }
int32_t CARD_CALL hy_set_scaner_backlight(int32_t handle, int32_t on) { (void)handle; (void)on; return -1; }
int32_t CARD_CALL hy_GetTwoDimensionCode(int32_t handle, int32_t scanParam, char* text) { (void)handle; (void)scanParam; (void)text; return -1; }
// Handle 0, as returned by the failed open above, is refused like any other.
int32_t CARD_CALL hy_close_device(int32_t handle) { (void)handle; return -1; }

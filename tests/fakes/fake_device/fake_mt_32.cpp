// The fake reader library: every operation of mt_32 records its call and
// answers from the script. Output buffers are written no further than the
// sizes the device interface gives them.
#include "device_api.h"
#include "fake_call.h"

using fakedev::Record;
using fakedev::TextBytes;
using fakedev::WriteData;

namespace {
// Equal to the size of FakeAnswer::data, so the scripted dataLength alone decides how much is
// written; the caller's buffer must hold that many bytes.
constexpr size_t kOpenEnded = kFakeDataCapacity;  // a caller's area the driver may get wrong

// Copies the full serial whatever dataLength or result says. An unscripted call therefore writes
// zeros here, although it leaves the data buffers untouched.
void WriteSerial(const FakeAnswer& answer, uint8_t* serial) {
  if (serial != nullptr) std::memcpy(serial, answer.serial, devops::kSerialSize);
}
}  // namespace

int32_t CARD_CALL dev_open(int32_t port, int32_t baud) { return Record(FakeOp::DevOpen, {port, baud}).result; }

int32_t CARD_CALL dev_close(int32_t handle) { return Record(FakeOp::DevClose, {handle}).result; }

int32_t CARD_CALL dev_beep(int32_t handle, int32_t time, int32_t time2, int32_t count) {
  return Record(FakeOp::DevBeep, {handle, time, time2, count}).result;
}

// Serial, answer bytes and answer length come from separate fields of the script, so a test can
// report a length that differs from the bytes written. All are filled even when the scripted
// result is a failure.
int32_t CARD_CALL rf_activate(int32_t handle, int32_t mode, uint8_t* serial, uint8_t* answer,
                              uint8_t* answerLength) {
  const FakeAnswer a = Record(FakeOp::RfActivate, {handle, mode});
  WriteSerial(a, serial);
  WriteData(a, answer, devops::kAnswerToResetSize);
  // The cast keeps the low 8 bits: a scripted 300 is reported as 44.
  if (answerLength != nullptr) *answerLength = static_cast<uint8_t>(a.reportedLength);
  return a.result;
}

// The full commandLength is kept as args[1], while at most the first 256 command bytes are
// captured. The command has to be readable for the captured part, as it is copied during the call.
int32_t CARD_CALL rf_transceive(int32_t handle, const uint8_t* command, int32_t commandLength, uint8_t* response,
                                uint16_t* responseLength) {
  const FakeAnswer a = Record(FakeOp::RfTransceive, {handle, commandLength}, command, commandLength);
  WriteData(a, response, kOpenEnded);
  // The length is the scripted reportedLength and not a count of bytes written; 70000 would arrive
  // as 4464.
  if (responseLength != nullptr) *responseLength = static_cast<uint16_t>(a.reportedLength);
  return a.result;
}

int32_t CARD_CALL rf_halt_cpu(int32_t handle) { return Record(FakeOp::RfHaltCpu, {handle}).result; }

int32_t CARD_CALL rf_find(int32_t handle, int32_t mode, uint8_t* serial) {
  const FakeAnswer a = Record(FakeOp::RfFind, {handle, mode});
  WriteSerial(a, serial);
  return a.result;
}

int32_t CARD_CALL rf_halt(int32_t handle) { return Record(FakeOp::RfHalt, {handle}).result; }

// The slot is recorded but does not select the answer. Resets of different slots draw from one
// queue, so a test must queue their answers in the order the calls are made.
int32_t CARD_CALL sam_reset(int32_t handle, int32_t slot, int32_t param, uint8_t* answer, uint8_t* answerLength) {
  const FakeAnswer a = Record(FakeOp::SamReset, {handle, slot, param});
  WriteData(a, answer, devops::kAnswerToResetSize);
  if (answerLength != nullptr) *answerLength = static_cast<uint8_t>(a.reportedLength);
  return a.result;
}

// The slot comes before the length, so the command length is args[2] here and args[1] in
// rf_transceive.
int32_t CARD_CALL sam_transceive(int32_t handle, int32_t slot, const uint8_t* command, int32_t commandLength,
                                 uint8_t* response, uint16_t* responseLength) {
  const FakeAnswer a = Record(FakeOp::SamTransceive, {handle, slot, commandLength}, command, commandLength);
  WriteData(a, response, kOpenEnded);
  if (responseLength != nullptr) *responseLength = static_cast<uint16_t>(a.reportedLength);
  return a.result;
}

int32_t CARD_CALL sam_release(int32_t handle, int32_t slot) {
  return Record(FakeOp::SamRelease, {handle, slot}).result;
}

// The interface passes no key length, so a fixed kSectorKeySize bytes are read from key. A null
// key is recorded with byteCount 0.
int32_t CARD_CALL m1_authenticate(int32_t handle, int32_t keyType, int32_t block, const uint8_t* key) {
  return Record(FakeOp::M1Authenticate, {handle, keyType, block}, key, key ? devops::kSectorKeySize : 0).result;
}

// A scripted dataLength shorter than a block leaves the rest of the caller's buffer as it was, and
// a longer one is cut at kBlockSize.
int32_t CARD_CALL m1_read(int32_t handle, int32_t block, uint8_t* data) {
  const FakeAnswer a = Record(FakeOp::M1Read, {handle, block});
  WriteData(a, data, devops::kBlockSize);
  return a.result;
}

// The block is only recorded. A later m1_read does not return it unless the test scripts the same
// bytes.
int32_t CARD_CALL m1_write(int32_t handle, int32_t block, const uint8_t* data) {
  return Record(FakeOp::M1Write, {handle, block}, data, data ? devops::kBlockSize : 0).result;
}

int32_t CARD_CALL m1_init_value(int32_t handle, int32_t block, int32_t value) {
  return Record(FakeOp::M1InitValue, {handle, block, value}).result;
}

// The value has its own field in the script and is written whatever the result is; without a
// script it is 0.
int32_t CARD_CALL m1_read_value(int32_t handle, int32_t block, int32_t* value) {
  const FakeAnswer a = Record(FakeOp::M1ReadValue, {handle, block});
  if (value != nullptr) *value = a.value;
  return a.result;
}

// The amount is recorded as args[2] and no balance is kept, so m1_read_value does not change
// through this call.
int32_t CARD_CALL m1_increment(int32_t handle, int32_t block, int32_t value) {
  return Record(FakeOp::M1Increment, {handle, block, value}).result;
}

int32_t CARD_CALL m1_decrement(int32_t handle, int32_t block, int32_t value) {
  return Record(FakeOp::M1Decrement, {handle, block, value}).result;
}

int32_t CARD_CALL m1_transfer(int32_t handle, int32_t block) {
  return Record(FakeOp::M1Transfer, {handle, block}).result;
}

int32_t CARD_CALL m1_restore(int32_t handle, int32_t block) {
  return Record(FakeOp::M1Restore, {handle, block}).result;
}

int32_t CARD_CALL pad_load_main_key(int32_t handle, int32_t a, int32_t b, int32_t c) {
  return Record(FakeOp::PadLoadMainKey, {handle, a, b, c}).result;
}

// The key text is captured with its NUL: 32 hex digits give a byteCount of 33. From 256 characters
// on, the capture is the first 256 bytes without a NUL.
int32_t CARD_CALL pad_load_work_key(int32_t handle, int32_t keyType, int32_t a, int32_t b, const char* keyHex) {
  return Record(FakeOp::PadLoadWorkKey, {handle, keyType, a, b}, keyHex, TextBytes(keyHex)).result;
}

int32_t CARD_CALL pad_select_work_key(int32_t handle, int32_t a, int32_t b) {
  return Record(FakeOp::PadSelectWorkKey, {handle, a, b}).result;
}

int32_t CARD_CALL pad_set_pin_length(int32_t handle, int32_t length) {
  return Record(FakeOp::PadSetPinLength, {handle, length}).result;
}

int32_t CARD_CALL pad_set_timeout(int32_t handle, int32_t seconds) {
  return Record(FakeOp::PadSetTimeout, {handle, seconds}).result;
}

// No NUL is added, so the scripted dataLength must count it: a PIN of 6 digits needs 7 bytes.
int32_t CARD_CALL pad_read_plain_pin(int32_t handle, int32_t a, char* pinText) {
  const FakeAnswer answer = Record(FakeOp::PadReadPlainPin, {handle, a});
  WriteData(answer, pinText, devops::kPinTextSize);
  return answer.result;
}

int32_t CARD_CALL pad_read_pin_block(int32_t handle, int32_t a, int32_t b, char* pinHex) {
  const FakeAnswer answer = Record(FakeOp::PadReadPinBlock, {handle, a, b});
  WriteData(answer, pinHex, devops::kPinTextSize);
  return answer.result;
}

// Takes no handle, so the mode itself is args[0].
int32_t CARD_CALL pad_set_mode(int32_t mode) { return Record(FakeOp::PadSetMode, {mode}).result; }

// The call has no integer arguments; the test finds the path in the recorded bytes.
int32_t CARD_CALL IDCard_SetPhotoPath(const char* photoDir) {
  return Record(FakeOp::IdSetPhotoPath, {}, photoDir, TextBytes(photoDir)).result;
}

// The work area receives at most the smaller of its own size and the script's 1100 bytes.
int32_t CARD_CALL IDCard_ReadCard(int32_t handle, uint8_t* workArea) {
  const FakeAnswer a = Record(FakeOp::IdReadCard, {handle});
  WriteData(a, workArea, devops::kIdCardWorkAreaSize);
  return a.result;
}

int32_t CARD_CALL IDCard_GetCardInfo(int32_t handle, int32_t item, char* text) {
  const FakeAnswer a = Record(FakeOp::IdGetCardInfo, {handle, item});
  WriteData(a, text, kOpenEnded);
  return a.result;
}

// No file is opened: the path is recorded and the text comes from the script, whether or not the
// path exists.
int32_t CARD_CALL GetFileBase64Buffer(const char* path, char* base64) {
  const FakeAnswer a = Record(FakeOp::IdFileToBase64, {}, path, TextBytes(path));
  WriteData(a, base64, kOpenEnded);
  return a.result;
}

// Only records the call; no file is removed.
int32_t CARD_CALL DeleteOutputFile(void) { return Record(FakeOp::IdDeleteOutputFile, {}).result; }

int32_t CARD_CALL DeleteAllPicture(void) { return Record(FakeOp::IdDeleteAllPicture, {}).result; }

// The text is cut at kQrTextSize, and a cut text loses its NUL.
int32_t CARD_CALL GetTwoDimensionCode(int32_t handle, int32_t scanParam, char* text) {
  const FakeAnswer a = Record(FakeOp::ReaderQrCode, {handle, scanParam});
  WriteData(a, text, devops::kQrTextSize);
  return a.result;
}

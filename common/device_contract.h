// What the device libraries' operations (device_operations.h) promise each
// other's sides: how a result reads, the values our stand-in answers, and the
// sizes of the areas a caller hands in. The reader driver reads results and
// sizes its areas by these rules; the stand-in's backends (the simulator, the
// PC/SC backend) and the fake device libraries answer by them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace devops {

// ---- results ----

// How an operation's result reads, and so what it answers when it cannot be
// carried out.
enum class ResultKind {
  Status,         // low 16 bits 0: success
  ReaderHandle,   // a handle; above 0xFFFFFF00 taken as unsigned: no reader
  ScannerHandle,  // a handle; 0 or above 0xFFFFFF00: no scanner
  Signed,         // negative: failure
};

// A status fails when its low 16 bits are not 0; the upper half carries
// nothing a caller may rely on.
constexpr bool StatusFailed(int32_t status) { return (static_cast<uint32_t>(status) & 0xFFFFu) != 0; }

// The largest value of an open that is a handle: above it, taken as
// unsigned, the open failed.
constexpr uint32_t kLargestHandle = 0xFFFFFF00u;
constexpr bool OpenRefused(int32_t handle) { return static_cast<uint32_t>(handle) > kLargestHandle; }
// The scanner's open also answers 0 when no scanner is attached.
constexpr bool ScannerAbsent(int32_t handle) { return handle == 0 || OpenRefused(handle); }

// The statuses our stand-in answers; only "low 16 bits 0" is the contract,
// the rest tell a failure's cause to tests and traces.
namespace status {
constexpr int32_t kOk = 0;
constexpr int32_t kNoDevice = 0x0001;       // unknown or closed handle
constexpr int32_t kNoCard = 0x0002;         // nothing answers in the field or slot
constexpr int32_t kCardNotReady = 0x0003;   // a card of the wrong kind, or not activated/powered
constexpr int32_t kBadArgument = 0x0004;    // a missing buffer, a length or slot out of range
constexpr int32_t kRefused = 0x0005;        // the card or module refused (wrong key, bad value...)
constexpr int32_t kInjectedFault = 0x0006;  // a fault that the profile asked for
constexpr int32_t kTimedOut = 0x0007;
constexpr int32_t kCancelled = 0x0008;
constexpr int32_t kNotSupported = 0x00FE;    // an operation the backend does not support
constexpr int32_t kStandInFailure = 0x00FF;  // a call the stand-in itself could not carry out
}  // namespace status

// What the opens answer when they fail.
constexpr int32_t kOpenRefused = -1;
// What a Signed operation (QR, photo, scanner) answers when it fails.
constexpr int32_t kSignedFailure = -1;

constexpr int32_t NotSupported(ResultKind kind) {
  switch (kind) {
    case ResultKind::Status: return status::kNotSupported;
    case ResultKind::ReaderHandle: return kOpenRefused;
    case ResultKind::ScannerHandle: return 0;
    case ResultKind::Signed: return kSignedFailure;
  }
  return status::kNotSupported;
}

constexpr int32_t Failure(ResultKind kind) {
  return kind == ResultKind::Status ? status::kStandInFailure : NotSupported(kind);
}

// ---- the caller's areas ----
// No operation is given the size of the area it writes: these are the sizes
// a caller must provide and the most an operation may write.

// The card's serial number from the activation and the search.
constexpr size_t kSerialSize = 10;
// An answer to reset: its length is reported in one byte.
constexpr size_t kAnswerToResetSize = 255;
// The longest command of an exchange: a short APDU (header, Lc, 255 data
// bytes, Le).
constexpr size_t kLongestCommand = 4 + 1 + 255 + 1;
// The response area of an exchange: 256 data bytes and the status word.
constexpr size_t kResponseSize = 256 + 2;
// A memory-card block, and a sector key.
constexpr size_t kBlockSize = 16;
constexpr size_t kSectorKeySize = 6;
// The PIN pad's texts (a typed PIN, a PIN block in hexadecimal, a work key).
constexpr size_t kPinTextSize = 100;
// The identity-card module's work area (the read, the photo's file name).
constexpr size_t kIdCardWorkAreaSize = 4000;
// Each identity-card item's area, the zero byte included, by item number: 0
// name, 1 sex, 2 nationality, 3 birth date, 4 address, 5 identity number, 6
// issuing authority, 7 valid from, 8 valid until, 9 reserved, 10 the photo's
// file name.
constexpr std::array<size_t, 11> kIdCardItemSizes = {31, 4, 10, 9, 100, 19, 80, 9, 9, 100, 100};
constexpr int32_t kIdCardPhotoItem = 10;
// A QR text: up to 1023 characters and the zero byte.
constexpr size_t kQrTextSize = 1024;

}  // namespace devops

/*
 * Replays a whole card read as a fixed sequence of device operations. ReplayRead opens the device,
 * activates the card and selects one application; the card's answer decides which of the two paths
 * follows, and the card is halted and the device closed at the end of either. Each command goes
 * through Exchanges, which fetches a pending answer and accepts only 90 00. Later commands are
 * built from bytes of earlier answers, so the steps cannot be reordered, and the first failure
 * ends a path.
 */
#include "replayed_read.h"

#include <array>
#include <cstring>

#include "device_contract.h"

namespace bench {
namespace {

constexpr int32_t kPort = 100;
constexpr int32_t kBaud = 115200;
constexpr int32_t kPsamSlot = 0;
constexpr int32_t kCityResetParameter = 48;    // after the city path sets 20
constexpr int32_t kSocialResetParameter = 16;  // after the key session sets 92

// length counts the two status bytes at the end, so data ends at length - 2. The buffer has the
// full kResponseSize because the device is told no capacity.
struct Answer {
  std::array<uint8_t, devops::kResponseSize> bytes{};
  uint16_t length = 0;
  bool ok() const { return length >= 2 && bytes[length - 2] == 0x90 && bytes[length - 1] == 0x00; }
};

// One exchange with a GET RESPONSE after 61 xx, as the driver sends it.
class Exchanges {
 public:
  Exchanges(ReplayDevice& device, int32_t handle) : device_(device), handle_(handle) {}

  bool Card(const uint8_t* command, int32_t length, Answer* a) { return Send(false, command, length, a); }
  bool Psam(const uint8_t* command, int32_t length, Answer* a) { return Send(true, command, length, a); }

 private:
  // An answer ending in 61 1C leads to the command 00 C0 00 00 1C, whose answer replaces the first
  // in the same buffer. This is done once: a second 61 xx is not 90 00 and counts as failure.
  bool Send(bool psam, const uint8_t* command, int32_t length, Answer* a) {
    if (!Transfer(psam, command, length, a)) return false;
    if (a->length >= 2 && a->bytes[a->length - 2] == 0x61) {
      const uint8_t getResponse[5] = {0x00, 0xC0, 0x00, 0x00, a->bytes[a->length - 1]};
      if (!Transfer(psam, getResponse, 5, a)) return false;
    }
    return a->ok();
  }
  bool Transfer(bool psam, const uint8_t* command, int32_t length, Answer* a) {
    int32_t status = psam ? device_.PsamTransceive(handle_, kPsamSlot, command, length, a->bytes.data(), &a->length)
                          : device_.Transceive(handle_, command, length, a->bytes.data(), &a->length);
    return !devops::StatusFailed(status);
  }

  ReplayDevice& device_;
  int32_t handle_;
};

// Gives the ASCII digit for 0 to 9. Larger nibbles run on past '9' and do not become letters: 0x0A
// gives 0x3A, a colon.
uint8_t Digit(uint8_t nibble) { return static_cast<uint8_t>(0x30 + nibble); }

bool CityPath(ReplayDevice& device, int32_t handle, Exchanges& x) {
  Answer issuer, a;
  const uint8_t read15[] = {0x00, 0xB0, 0x95, 0x00, 0x1E};
  if (!x.Card(read15, 5, &issuer)) return false;
  const uint8_t* b = issuer.bytes.data();
  // Only a card whose data begins with these two bytes is authenticated with the PSAM; for others
  // the final read follows at once.
  if (b[0] == 0x75 && b[1] == 0x90) {
    uint8_t atr[devops::kAnswerToResetSize], atrLength = 0;
    if (devops::StatusFailed(device.PsamReset(handle, kPsamSlot, kCityResetParameter, atr, &atrLength))) return false;
    const uint8_t select[] = {0x00, 0xA4, 0x00, 0x00, 0x02, 0x10, 0x01};
    if (!x.Psam(select, 7, &a)) return false;
    // Five header bytes and 0x10 = 16 data bytes: eight from offset 12 of the card's answer, two
    // from offset 2, one FF and five zeros left by the initialiser.
    uint8_t prepare[21] = {0x80, 0x1A, 0x45, 0x01, 0x10};
    std::memcpy(prepare + 5, b + 12, 8);
    std::memcpy(prepare + 13, b + 2, 2);
    prepare[15] = 0xFF;
    if (!x.Psam(prepare, 21, &a)) return false;
    const uint8_t challenge[] = {0x00, 0x84, 0x00, 0x00, 0x08};
    if (!x.Card(challenge, 5, &a)) return false;
    // The card's challenge goes to the PSAM, and the first eight bytes of the PSAM's answer go
    // back to the card as its proof.
    uint8_t encipher[13] = {0x80, 0xFA, 0x00, 0x00, 0x08};
    std::memcpy(encipher + 5, a.bytes.data(), 8);
    if (!x.Psam(encipher, 13, &a)) return false;
    uint8_t authenticate[13] = {0x00, 0x82, 0x00, 0x01, 0x08};
    std::memcpy(authenticate + 5, a.bytes.data(), 8);
    if (!x.Card(authenticate, 13, &a)) return false;
  }
  const uint8_t read16[] = {0x00, 0xB0, 0x96, 0x00, 0x41};
  return x.Card(read16, 5, &a);
}

bool SocialSecurityPath(ReplayDevice& device, int32_t handle, Exchanges& x) {
  uint8_t serial[devops::kSerialSize], atr[devops::kAnswerToResetSize], atrLength = 0;
  // The last eight bytes of this answer go into the session command; with fewer, the copy would
  // start before the array.
  if (devops::StatusFailed(device.Activate(handle, serial, atr, &atrLength)) || atrLength < 8) return false;
  Answer a, record;
  const uint8_t select[] = {0x00, 0xA4, 0x04, 0x00, 0x0F, 's',  'x',  '1',  '.',  's', 'h',
                            '.',  0xC9, 0xE7, 0xBB, 0xE1, 0xB1, 0xA3, 0xD5, 0xCF, 0x00};
  if (!x.Card(select, sizeof select, &a)) return false;
  const uint8_t cardRecord[] = {0x00, 0xB2, 0x01, 0x28, 0x12};
  if (!x.Card(cardRecord, 5, &record)) return false;
  const uint8_t contactRecord[] = {0x00, 0xB2, 0x07, 0x28, 0x0B};
  if (!x.Card(contactRecord, 5, &a)) return false;

  // With 31 01 in these two bytes, f2 becomes "310100sx" and f3 "310000sh".
  uint8_t b0 = record.bytes[2], b1 = record.bytes[3];
  // The 0x28 = 40 data bytes are five blocks of eight: the end of the answer to reset, f2, f3, the
  // card's challenge and zeros.
  uint8_t session[45] = {0xBF, 0xDE, 0x67, 0x0A, 0x28};
  std::memcpy(session + 5, atr + atrLength - 8, 8);
  const uint8_t f2[8] = {Digit(b0 >> 4), Digit(b0 & 15), Digit(b1 >> 4), Digit(b1 & 15), '0', '0', 's', 'x'};
  const uint8_t f3[8] = {Digit(b0 >> 4), Digit(b0 & 15), '0', '0', '0', '0', 's', 'h'};
  std::memcpy(session + 13, f2, 8);
  std::memcpy(session + 21, f3, 8);
  const uint8_t challenge[] = {0x00, 0x84, 0x00, 0x00, 0x08};
  if (!x.Card(challenge, 5, &a)) return false;
  // A copy is needed because the PSAM's answers overwrite a, while the challenge is used again in
  // two later commands.
  uint8_t r[8];
  std::memcpy(r, a.bytes.data(), 8);
  std::memcpy(session + 29, r, 8);  // then eight zeros
  uint8_t psamAtr[devops::kAnswerToResetSize], psamAtrLength = 0;
  if (devops::StatusFailed(device.PsamReset(handle, kPsamSlot, kSocialResetParameter, psamAtr, &psamAtrLength)))
    return false;
  const uint8_t selectParent[] = {0x00, 0xA4, 0x00, 0x00, 0x02, 0xDD, 0xF2};
  const uint8_t selectFolder[] = {0x00, 0xA4, 0x00, 0x00, 0x02, 0xDF, 0x01};
  if (!x.Psam(selectParent, 7, &a) || !x.Psam(selectFolder, 7, &a) || !x.Psam(session, 45, &a)) return false;
  uint8_t encipher[21] = {0x80, 0xFA, 0x00, 0x00, 0x10};
  std::memcpy(encipher + 5, r, 8);
  if (!x.Psam(encipher, 21, &a)) return false;
  uint8_t authenticate[21] = {0x00, 0x82, 0x00, 0x0A, 0x10};
  // Folds the sixteen bytes into eight by XOR of the two halves: 5A in the first and 0F in the
  // second give 55.
  for (int i = 0; i < 8; ++i) authenticate[5 + i] = static_cast<uint8_t>(a.bytes[i] ^ a.bytes[i + 8]);
  std::memcpy(authenticate + 13, r, 8);
  if (!x.Card(authenticate, 21, &a)) return false;
  const uint8_t records[][5] = {{0x00, 0xB2, 0x08, 0x30, 0x14},
                                {0x00, 0xB2, 0x09, 0x30, 0x20},
                                {0x00, 0xB2, 0x4E, 0x30, 0x16},
                                {0x00, 0xB2, 0x0A, 0x30, 0x03}};
  for (const auto& command : records)
    if (!x.Card(command, 5, &a)) return false;
  return true;
}

}  // namespace

bool ReplayRead(ReplayDevice& device) {
  int32_t handle = device.Open(kPort, kBaud);
  if (handle < 0) return false;
  bool read = false;
  uint8_t serial[devops::kSerialSize], atr[devops::kAnswerToResetSize], atrLength = 0;
  if (!devops::StatusFailed(device.Activate(handle, serial, atr, &atrLength))) {
    Exchanges x(device, handle);
    Answer a;
    const uint8_t selectCity[] = {0x00, 0xA4, 0x04, 0x00, 0x09, 0xA0, 0x00, 0x00,
                                  0x00, 0x03, 0x86, 0x98, 0x07, 0x01, 0x00};
    // Anything but 90 00 to this selection, a failed transfer included, leads to the social
    // security path.
    read =
        x.Card(selectCity, sizeof selectCity, &a) ? CityPath(device, handle, x) : SocialSecurityPath(device, handle, x);
  }
  // Reached after a failed activation or path too, so that an opened handle is closed each time.
  device.HaltCard(handle);
  device.Close(handle);
  return read;
}

}  // namespace bench

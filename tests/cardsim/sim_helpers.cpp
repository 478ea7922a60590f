/*
 * Gives simulator tests their bytes, readers and card dialogue. A profile text becomes a reader,
 * and a Terminal opens that reader, keeps the handle for its later calls, activates the card and
 * closes the handle when destroyed. Card and PSAM commands take the same path: transceive into a
 * local buffer, check the driver status, split the reply into data and status word. A bad status
 * from these calls is recorded as a test failure without ending the test, so the caller still
 * receives an Answer.
 */
#include "sim_helpers.h"

#include <gtest/gtest.h>

#include "profile_loader.h"
#include "test_support.h"

namespace simtest {

Bytes Hex(const std::string& text) { return testsupport::HexBytes(text); }

std::string ToHex(const Bytes& bytes) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s;
  for (uint8_t b : bytes) {
    // The blank goes before each byte but the first, so 00 A4 prints as "00 A4" with no trailing
    // blank, and no bytes give an empty string.
    if (!s.empty()) s += ' ';
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::unique_ptr<cardsim::SimulatedReader> ReaderFrom(const std::string& json) {
  std::string message;
  std::unique_ptr<cardsim::SimulatedReader> reader = cardsim::LoadReader(json, "test profile", &message);
  // An ASSERT cannot be used in a function that returns a value, so after a failed load the caller
  // still gets the null pointer.
  EXPECT_NE(reader, nullptr) << message;
  return reader;
}

// The reader is held by reference and used again in the destructor, so it must outlive the
// Terminal.
Terminal::Terminal(cardsim::SimulatedReader& reader) : reader_(reader), handle_(reader.DevOpen(100, 115200)) {
  EXPECT_GT(handle_, 0);
  Activate();
}

Terminal::~Terminal() { reader_.DevClose(handle_); }

void Terminal::Activate() {
  uint8_t serial[devops::kSerialSize];
  uint8_t answer[255];
  uint8_t length = 0;
  // Cleared first, so that a failed activation leaves atr() empty instead of showing the previous
  // answer. The failure itself is not reported here.
  atr_.clear();
  if (reader_.RfActivate(handle_, 1, serial, answer, sizeof answer, &length) == devops::status::kOk)
    atr_.assign(answer, answer + length);
}

namespace {
Answer Split(const uint8_t* response, uint16_t length) {
  Answer a;
  // Fewer than two bytes cannot hold a status word. The result is then no data and sw 0, and the
  // subtraction below never goes under zero.
  if (length < 2) return a;
  a.data.assign(response, response + length - 2);
  // The high byte comes first: 0x90 then 0x00 gives 0x9000.
  a.sw = static_cast<uint16_t>(response[length - 2] << 8 | response[length - 1]);
  return a;
}
}  // namespace

Answer Terminal::Card(const Bytes& command) {
  uint8_t response[devops::kResponseSize];
  uint16_t length = 0;
  int32_t status = reader_.RfTransceive(handle_, command.data(), static_cast<int32_t>(command.size()), response,
                                        sizeof response, &length);
  EXPECT_EQ(status, devops::status::kOk) << ToHex(command);
  return Split(response, length);
}

void Terminal::PowerPsam(int slot) {
  uint8_t answer[255];
  uint8_t length = 0;
  EXPECT_EQ(reader_.SamReset(handle_, slot, 16, answer, sizeof answer, &length), devops::status::kOk);
}

Answer Terminal::Psam(int slot, const Bytes& command) {
  uint8_t response[devops::kResponseSize];
  uint16_t length = 0;
  int32_t status = reader_.SamTransceive(handle_, slot, command.data(), static_cast<int32_t>(command.size()), response,
                                         sizeof response, &length);
  EXPECT_EQ(status, devops::status::kOk) << ToHex(command);
  return Split(response, length);
}

// The two holders differ in every field, so a test can tell which application an answer came from.
const char kTwoApplicationProfile[] = R"({
  "master_keys": [
    { "application": "city", "value": "00112233445566778899AABBCCDDEEFF" },
    { "application": "city", "psam_index": "02", "card_key": "02", "value": "0F1E2D3C4B5A69788796A5B4C3D2E1F0" },
    { "application": "social_security", "value": "FFEEDDCCBBAA99887766554433221100" },
    { "application": "social_security", "psam_index": "2C", "card_key": "85", "value": "13579BDF02468ACE13579BDF02468ACE" }
  ],
  "psams": [ { "slot": 0, "atr": "3B 6C 00 02 50 53 41 4D 00 00 00 00 00 00 00 01" } ],
  "card": {
    "uid": "01020304",
    "atr": "3B 6C 00 02 86 98 07 01 11 22 33 44 55 66 77 88",
    "city": {
      "header": "7590", "city_code": "3100", "application_serial": "0000000012345678",
      "holder": { "name": "王小红", "id_number": "310101198507214521", "sex": "2", "contact_card_number": "B20451178" }
    },
    "social_security": {
      "card_number": "310000D1560000050000000000024681",
      "holder": { "name": "欧阳建国", "id_number": "31011019620918441X", "sex": "1", "contact_card_number": "S31246810" }
    }
  }
})";

}  // namespace simtest

/*
 * Builds the driver answers for complete card reads and queues them on the fake. A script holds
 * one answer list per driver entry point, so order matters within a list but not between lists.
 * Tests take a finished script, replace or insert single answers through the step enums, and hand
 * it to Play. LoadWithSlots has to run before Play, because it ends by clearing the fake and would
 * drop anything already queued.
 */
#include "card_scripts.h"

namespace cardtests {

Answer Good(const std::vector<uint8_t>& bytes) { return {static_cast<int32_t>(bytes.size()), bytes}; }
Answer Fail(int32_t code) { return {code, {}}; }

std::vector<uint8_t> RecordAnswer(uint8_t tag, const std::vector<uint8_t>& value) {
  // The length byte counts the value alone: an 18-byte value gives length 12 hex and an answer of
  // 22 bytes with tag, length and status word.
  return Join({{tag, static_cast<uint8_t>(value.size())}, value, Hex("9000")});
}

std::vector<uint8_t> Padded(const std::string& text, size_t size) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  // Also cuts a text longer than size, so the field width always holds.
  bytes.resize(size, ' ');
  return bytes;
}

const std::string kCityChallenge = "C1C2C3C4C5C6C7C8";
const std::string kCityCryptogram = "E1E2E3E4E5E6E7E8";
const std::string kCityCardLine = "12340102030405060708|张三|110101199001011234|00|1|A12345678|";

CardScript CityCardScript(const std::string& prefix) {
  // 2 + 2 + 8 + 8 + 10 = 30 data bytes, the 1E that the read command asks for. Bytes 2-3 and 12-19
  // form the first field of kCityCardLine.
  const std::vector<uint8_t> issuerFile =
      Join({Hex(prefix), Hex("1234"), Repeat(0xAA, 8), Hex("0102030405060708"), Repeat(0xBB, 10), Hex("9000")});
  // 2 + 20 + 32 + 1 + 1 + 9 = 65 data bytes, the 41 hex of the second file read.
  const std::vector<uint8_t> holderFile = Join({Hex("0000"), Padded("张三", 20), Padded("110101199001011234", 32),
                                                Hex("00"), Padded("1", 1), Padded("A12345678", 9), Hex("9000")});
  CardScript s;
  s.reset = {Good({}), Good({})};
  s.search = {Good({}), Good({})};
  s.proReset = {Good(Hex("3B00")), Good({})};
  s.card = {Good(Ok("6F00")), Good(issuerFile)};
  // Authentication puts two card answers before the holder file, moving it from index 2 to index
  // 4.
  if (prefix == "7590") {
    s.card.push_back(Good(Ok(kCityChallenge)));
    s.card.push_back(Good(Ok()));
    s.psam = {Good(Ok()), Good(Ok()), Good(Ok(kCityCryptogram))};
  }
  s.card.push_back(Good(holderFile));
  return s;
}

const std::string kSocialAnswerToReset = "3B6C0000" "A1A2A3A4A5A6A7A8";
const std::string kSocialChallenge = "1122334455667788";
const std::string kSocialPsamAnswer = "000102030405060708090A0B0C0D0E0F";
const std::string kSocialSecurityLine = "1234567890ABCDEF1122334455667788|王小明|31010119800101123X|00|2|A87654321|";

CardScript SocialSecurityScript() {
  CardScript s;
  s.reset = {Good({}), Good({})};
  s.search = {Good({}), Good({})};
  s.proReset = {Good(Hex("3B00")), Good(Hex(kSocialAnswerToReset))};
  // The refused first selection sends the library on to the second reset, search and answer to
  // reset queued above.
  s.card = {Fail(-227266),
            Good(Ok("6F00")),
            Good(RecordAnswer(0x01, Hex("1234567890ABCDEF1122334455667788"))),
            Good(RecordAnswer(0x07, Padded("A87654321", 9))),
            Good(Ok(kSocialChallenge)),
            Good(Ok()),
            Good(RecordAnswer(0x08, Padded("31010119800101123X", 18))),
            Good(RecordAnswer(0x09, Padded("王小明", 30))),
            Good(RecordAnswer(0x4E, Padded("", 20))),
            Good(RecordAnswer(0x0A, Padded("2", 1)))};
  s.psam = {Good(Ok()), Good(Ok()), Good(Ok()), Good(Ok(kSocialPsamAnswer))};
  return s;
}

void CardReadFixture::LoadWithSlots(const std::string& psamid, const std::string& sipsamid) {
  WriteConfig(FakeDriverName(), psamid, sipsamid);
  ASSERT_EQ(LoadCardLibrary(), LoadOutcome::Loaded);
  // Drops the handshake made at load, so a read's log starts at Reader_Init.
  ResetFake();
}

void CardReadFixture::QueueAll(const char* entry, const std::vector<Answer>& answers) {
  for (const Answer& a : answers) Queue(entry, a.result, a.bytes);
}

void CardReadFixture::Play(const CardScript& s) {
  QueueAll("Reader_ProCpuCommand", s.card);
  QueueAll("Reader_CpuApdu", s.psam);
  QueueAll("Reader_Reset", s.reset);
  QueueAll("Reader_SearchCard", s.search);
  QueueAll("Reader_ProReset", s.proReset);
  QueueAll("Reader_SetCpuPara", s.setCpuPara);
  QueueAll("Reader_CpuReset", s.cpuReset);
}

}  // namespace cardtests

// The citizen card's and the PSAM's answers, as tables of command sequences:
// each case starts from a freshly activated card (or freshly reset PSAM) and
// checks the status word, and where it matters the data, of every answer.
// One table holds what both answer alike, and is sent to each.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim_helpers.h"

namespace {

using simtest::Answer;
using simtest::Hex;
using simtest::ToHex;

// One command and what is expected back. The steps of a case run against the same card or PSAM, so
// a selection, challenge or prepared key from one step is still there for the next.
struct Step {
  const char* command;
  // Some status words carry a number in the low byte. 0x6C1E means the right Le is 0x1E: the file
  // holds 30 bytes and 0x1F were asked for. 0x610D means 0x0D = 13 bytes wait for GET RESPONSE.
  uint16_t sw;
  // Counts the data without the status word. 0 is a real check that nothing came back; -1 suits
  // set-up steps whose answer another case looks at.
  int dataLength;    // -1: not checked
  // Given where the bytes are fixed. A challenge differs each time, so its cases check only the
  // length of eight.
  const char* data;  // nullptr: not checked
};

struct SequenceCase {
  const char* name;
  std::vector<Step> steps;
};

// GoogleTest finds this through the argument's namespace and prints the case's name in place of a
// dump of the object's bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

// Selection by name: P1 04, Lc 09, nine bytes of identifier and a closing Le of 00 that asks for
// all the data.
constexpr const char* kSelectCity = "00 A4 04 00 09 A0 00 00 00 03 86 98 07 01 00";
// Lc 0F announces fifteen bytes of name. The answer wraps them in two tags of two bytes each,
// hence the 19 bytes expected below.
constexpr const char* kSelectSocial = "00 A4 04 00 0F 73 78 31 2E 73 68 2E C9 E7 BB E1 B1 A3 D5 CF 00";
// Tag 6F holds 0x0B = 11 bytes: tag 84, its length 09 and the nine bytes of the identifier. With
// the 6F header that makes 13, the 0D seen in the T=0 cases.
constexpr const char* kCityFci = "6F 0B 84 09 A0 00 00 00 03 86 98 07 01";
// Well formed and addressed to key 01, so the answer turns on the card's state: 6985 when no
// challenge is live, 6300 when one is and the cryptogram is wrong.
constexpr const char* kAnyEight = "00 82 00 01 08 00 00 00 00 00 00 00 00";

const std::vector<SequenceCase> kCardCases = {
    {"select city application by identifier", {{kSelectCity, 0x9000, 13, kCityFci}}},
    {"select social-security application by DF name",
     {{kSelectSocial, 0x9000, 19, "6F 11 84 0F 73 78 31 2E 73 68 2E C9 E7 BB E1 B1 A3 D5 CF"}}},
    {"unknown application identifier", {{"00 A4 04 00 09 A0 00 00 00 03 86 98 07 02 00", 0x6A82, 0, nullptr}}},
    {"select by name without a name", {{"00 A4 04 00", 0x6700, 0, nullptr}}},
    {"proprietary class", {{"80 A4 04 00 09 A0 00 00 00 03 86 98 07 01 00", 0x6E00, 0, nullptr}}},
    {"selection mode not supported", {{"00 A4 08 00 02 3F 00", 0x6A86, 0, nullptr}}},
    {"select the master file", {{"00 A4 00 00 02 3F 00 00", 0x9000, 6, "6F 04 83 02 3F 00"}}},
    {"read file 0015 by short identifier",
     {{kSelectCity, 0x9000, -1, nullptr}, {"00 B0 95 00 1E", 0x9000, 30, nullptr}}},
    {"offset at the end of the file", {{kSelectCity, 0x9000, -1, nullptr}, {"00 B0 95 1E 01", 0x6B00, 0, nullptr}}},
    {"Le beyond the end of the file", {{kSelectCity, 0x9000, -1, nullptr}, {"00 B0 95 00 1F", 0x6C1E, 0, nullptr}}},
    {"Le 00 reads to the end", {{kSelectCity, 0x9000, -1, nullptr}, {"00 B0 95 10 00", 0x9000, 14, nullptr}}},
    {"short identifier not in the application",
     {{kSelectCity, 0x9000, -1, nullptr}, {"00 B0 97 00 01", 0x6A82, 0, nullptr}}},
    {"short identifier from the master file", {{"00 B0 95 00 1E", 0x6A82, 0, nullptr}}},
    {"protected holder file before authentication",
     {{kSelectCity, 0x9000, -1, nullptr}, {"00 B0 96 00 41", 0x6982, 0, nullptr}}},
    {"read by offset without a current file",
     {{kSelectCity, 0x9000, -1, nullptr}, {"00 B0 00 00 01", 0x6986, 0, nullptr}}},
    {"select a file by identifier, then read it by offset",
     {{kSelectCity, 0x9000, -1, nullptr},
      {"00 A4 00 00 02 00 15 00", 0x9000, 16, "62 0E 80 02 00 1E 82 01 01 83 02 00 15 88 01 15"},
      {"00 B0 00 00 04", 0x9000, 4, "75 90 31 00"}}},
    {"READ BINARY of a record file", {{kSelectSocial, 0x9000, -1, nullptr}, {"00 B0 85 00 01", 0x6981, 0, nullptr}}},
    {"record by identifier",
     {{kSelectSocial, 0x9000, -1, nullptr}, {"00 B2 07 28 0B", 0x9000, 11, "07 09 53 33 31 32 34 36 38 31 30"}}},
    {"the same record by number",
     {{kSelectSocial, 0x9000, -1, nullptr}, {"00 B2 06 2C 0B", 0x9000, 11, "07 09 53 33 31 32 34 36 38 31 30"}}},
    {"record identifier absent", {{kSelectSocial, 0x9000, -1, nullptr}, {"00 B2 04 28 00", 0x6A83, 0, nullptr}}},
    {"record number past the last", {{kSelectSocial, 0x9000, -1, nullptr}, {"00 B2 07 2C 00", 0x6A83, 0, nullptr}}},
    {"record addressing mode not supported",
     {{kSelectSocial, 0x9000, -1, nullptr}, {"00 B2 01 2A 00", 0x6A81, 0, nullptr}}},
    {"Le longer than the record", {{kSelectSocial, 0x9000, -1, nullptr}, {"00 B2 01 28 13", 0x6C12, 0, nullptr}}},
    {"READ RECORD of a transparent file", {{kSelectCity, 0x9000, -1, nullptr}, {"00 B2 01 A8 00", 0x6981, 0, nullptr}}},
    {"protected records before authentication",
     {{kSelectSocial, 0x9000, -1, nullptr}, {"00 B2 08 30 14", 0x6982, 0, nullptr}}},
    {"GET CHALLENGE of eight bytes", {{"00 84 00 00 08", 0x9000, 8, nullptr}}},
    {"GET CHALLENGE of five bytes", {{"00 84 00 00 05", 0x6700, 0, nullptr}}},
    {"GET CHALLENGE with P1", {{"00 84 01 00 08", 0x6A86, 0, nullptr}}},
    {"EXTERNAL AUTHENTICATE without a challenge",
     {{kSelectCity, 0x9000, -1, nullptr}, {kAnyEight, 0x6985, 0, nullptr}}},
    {"EXTERNAL AUTHENTICATE with an unknown key",
     {{kSelectCity, 0x9000, -1, nullptr},
      {"00 84 00 00 08", 0x9000, 8, nullptr},
      {"00 82 00 09 08 00 00 00 00 00 00 00 00", 0x6A88, 0, nullptr}}},
    {"EXTERNAL AUTHENTICATE of twelve bytes",
     {{kSelectCity, 0x9000, -1, nullptr},
      {"00 84 00 00 08", 0x9000, 8, nullptr},
      {"00 82 00 01 0C 00 00 00 00 00 00 00 00 00 00 00 00", 0x6700, 0, nullptr}}},
    {"wrong cryptogram",
     {{kSelectCity, 0x9000, -1, nullptr}, {"00 84 00 00 08", 0x9000, 8, nullptr}, {kAnyEight, 0x6300, 0, nullptr}}},
    {"a challenge answers only the next command",
     {{kSelectCity, 0x9000, -1, nullptr},
      {"00 84 00 00 08", 0x9000, 8, nullptr},
      {"00 B0 95 00 02", 0x9000, 2, "75 90"},
      {kAnyEight, 0x6985, 0, nullptr}}},
    {"GET RESPONSE with nothing pending", {{"00 C0 00 00 10", 0x6985, 0, nullptr}}},
};

// Framing and routing, which the card and the PSAM share: every case goes to both.
const std::vector<SequenceCase> kSharedCases = {
    {"Lc longer than the data", {{"00 A4 04 00 09 A0 00 00 00 03 86 98 07", 0x6700, 0, nullptr}}},
    {"data and Le longer than Lc", {{"00 A4 00 00 01 3F 00 00", 0x6700, 0, nullptr}}},
    {"Lc of zero followed by data", {{"00 A4 04 00 00 A0", 0x6700, 0, nullptr}}},
    {"three-byte command", {{"00 A4 04", 0x6700, 0, nullptr}}},
    {"one byte", {{"00", 0x6700, 0, nullptr}}},
    {"unknown class", {{"90 A4 00 00 02 3F 00", 0x6E00, 0, nullptr}}},
    {"unknown class and instruction", {{"90 CA 00 00 00", 0x6E00, 0, nullptr}}},
    {"unknown instruction of a known class", {{"00 CA 00 00 00", 0x6D00, 0, nullptr}}},
    {"GET RESPONSE in a class not its own", {{"80 C0 00 00 08", 0x6E00, 0, nullptr}}},
    {"GET RESPONSE with Le 00 and nothing pending", {{"00 C0 00 00 00", 0x6985, 0, nullptr}}},
    {"GET RESPONSE without Le and nothing pending", {{"00 C0 00 00", 0x6985, 0, nullptr}}},
};

// With t0_responses on, a selection keeps its 13 bytes back and answers 610D, with or without an
// Le. GET RESPONSE takes them in pieces: after five, 6108 announces the other eight. Asking for
// 0x10 is too much and gives 6C0D, but the data stays and Le 00 then fetches all of it. A
// different command in between, such as GET CHALLENGE, drops the data, and GET RESPONSE then finds
// nothing. Commands that send no data, such as READ BINARY, answer directly.
const std::vector<SequenceCase> kT0Cases = {
    {"data of a case-4 command waits for GET RESPONSE",
     {{kSelectCity, 0x610D, 0, nullptr}, {"00 C0 00 00 0D", 0x9000, 13, kCityFci}}},
    {"GET RESPONSE in two pieces",
     {{kSelectCity, 0x610D, 0, nullptr},
      {"00 C0 00 00 05", 0x6108, 5, "6F 0B 84 09 A0"},
      {"00 C0 00 00 08", 0x9000, 8, "00 00 00 03 86 98 07 01"}}},
    {"GET RESPONSE asking too much keeps the data",
     {{kSelectCity, 0x610D, 0, nullptr},
      {"00 C0 00 00 10", 0x6C0D, 0, nullptr},
      {"00 C0 00 00 00", 0x9000, 13, kCityFci}}},
    {"case-2 commands answer at once", {{kSelectCity, 0x610D, 0, nullptr}, {"00 B0 95 00 02", 0x9000, 2, "75 90"}}},
    {"another command drops what was pending",
     {{kSelectCity, 0x610D, 0, nullptr},
      {"00 84 00 00 08", 0x9000, 8, nullptr},
      {"00 C0 00 00 0D", 0x6985, 0, nullptr}}},
    {"a case-3 selection answers no data", {{"00 A4 04 00 09 A0 00 00 00 03 86 98 07 01", 0x610D, 0, nullptr}}},
};

// Folders are selected one level at a time, so DF01 is found only once DDF2 is current, and keys
// are looked up in the current folder. Factors for 80 1A come in eights: 16 bytes are accepted,
// while 15 and 32 are refused with 6700. A prepared key stays usable for further enciphering, and
// five bytes in still give a full block of eight out. For BF DE the top three bits of P1 count the
// factors and sixteen bytes follow them: 67 means three, so Lc must be 3 * 8 + 16 = 0x28, and 0x20
// is refused.
const std::vector<SequenceCase> kPsamCases = {
    {"select the city folder", {{"00 A4 00 00 02 10 01", 0x9000, 0, nullptr}}},
    {"a sub-folder is not selectable from the master file", {{"00 A4 00 00 02 DF 01", 0x6A82, 0, nullptr}}},
    {"select the social-security folder in two steps",
     {{"00 A4 00 00 02 DD F2", 0x9000, 0, nullptr}, {"00 A4 00 00 02 DF 01", 0x9000, 0, nullptr}}},
    {"select by name is not supported", {{"00 A4 04 00 02 10 01", 0x6A86, 0, nullptr}}},
    {"a key of another folder is not found",
     {{"80 1A 45 01 10 00 00 00 00 12 34 56 78 31 00 FF 00 00 00 00 00", 0x6A88, 0, nullptr}}},
    {"enciphering before a key is prepared",
     {{"00 A4 00 00 02 10 01", 0x9000, 0, nullptr}, {"80 FA 00 00 08 01 02 03 04 05 06 07 08", 0x6985, 0, nullptr}}},
    {"factors that are not whole",
     {{"00 A4 00 00 02 10 01", 0x9000, 0, nullptr},
      {"80 1A 45 01 0F 00 00 00 00 12 34 56 78 31 00 FF 00 00 00 00", 0x6700, 0, nullptr}}},
    {"four factors",
     {{"00 A4 00 00 02 10 01", 0x9000, 0, nullptr},
      {"80 1A 45 01 20 00000000000000000000000000000000 00000000000000000000000000000000", 0x6700, 0, nullptr}}},
    {"unknown key version",
     {{"00 A4 00 00 02 10 01", 0x9000, 0, nullptr},
      {"80 1A 45 03 10 00 00 00 00 12 34 56 78 31 00 FF 00 00 00 00 00", 0x6A88, 0, nullptr}}},
    {"prepared key enciphers",
     {{"00 A4 00 00 02 10 01", 0x9000, 0, nullptr},
      {"80 1A 45 01 10 00 00 00 00 12 34 56 78 31 00 FF 00 00 00 00 00", 0x9000, 0, nullptr},
      {"80 FA 00 00 08 01 02 03 04 05 06 07 08", 0x9000, 8, nullptr},
      {"80 FA 00 00 05 01 02 03 04 05", 0x9000, 8, nullptr}}},
    {"enciphering with P1",
     {{"00 A4 00 00 02 10 01", 0x9000, 0, nullptr},
      {"80 1A 45 01 10 00 00 00 00 12 34 56 78 31 00 FF 00 00 00 00 00", 0x9000, 0, nullptr},
      {"80 FA 01 00 08 01 02 03 04 05 06 07 08", 0x6A86, 0, nullptr}}},
    {"BF DE with four factors",
     {{"00 A4 00 00 02 DD F2", 0x9000, 0, nullptr},
      {"00 A4 00 00 02 DF 01", 0x9000, 0, nullptr},
      {"BF DE 87 0A 30 000000000000000000000000000000000000000000000000 "
       "000000000000000000000000000000000000000000000000",
       0x6A86, 0, nullptr}}},
    {"BF DE whose length disagrees with its factor count",
     {{"00 A4 00 00 02 DD F2", 0x9000, 0, nullptr},
      {"00 A4 00 00 02 DF 01", 0x9000, 0, nullptr},
      {"BF DE 67 0A 20 00000000000000000000000000000000 00000000000000000000000000000000", 0x6700, 0, nullptr}}},
    {"BF DE with a key usage that is not there",
     {{"00 A4 00 00 02 DD F2", 0x9000, 0, nullptr},
      {"00 A4 00 00 02 DF 01", 0x9000, 0, nullptr},
      {"BF DE 28 0A 18 0000000000000000 00000000000000000000000000000000", 0x6A88, 0, nullptr}}},
    {"1A in the ISO class", {{"00 1A 45 01 10 00000000000000000000000000000000", 0x6E00, 0, nullptr}}},
    {"unknown class", {{"90 A4 00 00 02 10 01", 0x6E00, 0, nullptr}}},
    {"unknown proprietary instruction", {{"80 CA 00 00 00", 0x6D00, 0, nullptr}}},
};

// Sends the steps in order and compares each answer. The sender is passed in, so the same loop
// serves the card and the PSAM.
void RunSteps(const SequenceCase& c, const std::function<Answer(const simtest::Bytes&)>& send) {
  for (const Step& step : c.steps) {
    Answer a = send(Hex(step.command));
    // EXPECT rather than ASSERT, so the later steps still run and report. After one wrong answer
    // the following failures may be mere consequences, so read the first one first.
    EXPECT_EQ(a.sw, step.sw) << "after " << step.command;
    // The sign is tested before the cast, since -1 as size_t would be a huge length.
    if (step.dataLength >= 0) {
      EXPECT_EQ(a.data.size(), static_cast<size_t>(step.dataLength)) << step.command;
    }
    if (step.data != nullptr) {
      // The expected text goes through Hex and back, so spaces in the table don't matter, and a
      // failure shows both sides as hex text.
      EXPECT_EQ(ToHex(a.data), ToHex(Hex(step.data))) << step.command;
    }
  }
}

// Gives the common profile with T=0 behaviour switched on, so both variants share the same files
// and keys.
std::string T0Profile() {
  std::string json = simtest::kTwoApplicationProfile;
  // Replaces the five characters of "uid", quotes included, by the new member followed by "uid"
  // again. The new member thus lands in the object where the first "uid" stands. A profile without
  // that key makes replace throw std::out_of_range, as find returns npos.
  json.replace(json.find("\"uid\""), 5, "\"t0_responses\": true, \"uid\"");
  return json;
}

// Empty, but each table needs a suite name of its own to be paired with its own test body.
class CardAnswers : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(CardAnswers, AsTheTableSays) {
  // A new reader for every case, so no selection, challenge or authentication carries over from
  // another row.
  auto reader = simtest::ReaderFrom(simtest::kTwoApplicationProfile);
  simtest::Terminal terminal(*reader);
  RunSteps(GetParam(), [&](const simtest::Bytes& c) { return terminal.Card(c); });
}
// Makes one test per row, numbered from 0 in table order, so a row put in the middle shifts the
// numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Card, CardAnswers, ::testing::ValuesIn(kCardCases));

// Runs cases of a single command that is refused before anything is selected. They also fix the
// order of the checks: 90 CA, wrong in both class and instruction, gives 6E00 for the class and
// not 6D00.
class SharedAnswers : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(SharedAnswers, AlikeFromCardAndPsam) {
  auto reader = simtest::ReaderFrom(simtest::kTwoApplicationProfile);
  simtest::Terminal terminal(*reader);
  // The PSAM in slot 0 is powered before the first command goes to it; the card needs no such call
  // here.
  terminal.PowerPsam(0);
  {
    // Both halves send the same commands, so without this label a failure would not tell which
    // chip gave the wrong answer.
    SCOPED_TRACE("card");
    RunSteps(GetParam(), [&](const simtest::Bytes& c) { return terminal.Card(c); });
  }
  {
    SCOPED_TRACE("PSAM");
    // The card has already had the same command from this reader; the PSAM must answer as if it
    // were the first.
    RunSteps(GetParam(), [&](const simtest::Bytes& c) { return terminal.Psam(0, c); });
  }
}
INSTANTIATE_TEST_SUITE_P(CardAndPsam, SharedAnswers, ::testing::ValuesIn(kSharedCases));

class T0CardAnswers : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(T0CardAnswers, AsTheTableSays) {
  // The one difference from CardAnswers: the same selection that answers 9000 with 13 bytes there
  // answers 610D without data here.
  auto reader = simtest::ReaderFrom(T0Profile());
  simtest::Terminal terminal(*reader);
  RunSteps(GetParam(), [&](const simtest::Bytes& c) { return terminal.Card(c); });
}
INSTANTIATE_TEST_SUITE_P(Card, T0CardAnswers, ::testing::ValuesIn(kT0Cases));

// Kept apart from SharedAnswers because these cases depend on the PSAM's own folders, keys and
// instructions.
class PsamAnswers : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(PsamAnswers, AsTheTableSays) {
  auto reader = simtest::ReaderFrom(simtest::kTwoApplicationProfile);
  simtest::Terminal terminal(*reader);
  // Each case begins at the master file after this reset, which is why the rows select their
  // folder first.
  terminal.PowerPsam(0);
  RunSteps(GetParam(), [&](const simtest::Bytes& c) { return terminal.Psam(0, c); });
}
INSTANTIATE_TEST_SUITE_P(Psam, PsamAnswers, ::testing::ValuesIn(kPsamCases));

}  // namespace

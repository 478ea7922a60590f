// Profiles: every sample loads and puts its holder on the card in GBK with
// blank padding; a malformed profile gives one line naming the source and the
// field, and never shows a key or PIN.
#include "profile_loader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sim_helpers.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// These three values are planted in the malformed profiles below and looked for again in the
// messages. The key has 32 digits, which is exactly 16 bytes, so a case can make it wrong by one
// step: a digit more, two digits fewer, or a letter that is not hexadecimal.
const char kSecretKey[] = "0123456789ABCDEF0123456789ABCDEF";
const char kSecretPin[] = "97531";
const char kSecretSectorKey[] = "A1B2C3D4E5F6";

// The case name serves only the printed parameter. The JSON is a std::string because many cases
// are joined from pieces at start-up, while the expected text stays a literal.
struct BadProfile {
  const char* name;
  std::string json;
  const char* expected;  // the message after "test.json: "
};

// googletest finds this through the argument's namespace, so it must stay beside BadProfile.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const BadProfile& c, std::ostream* os) { *os << c.name; }

// Builds a whole profile around one holder. The holder is pasted in as raw JSON, so a case can
// leave out or spoil one field and keep the rest valid. The extra text lands after the city object
// but still inside card, and has to bring its own leading comma.
std::string City(const std::string& holder, const std::string& extra = "") {
  return std::string(R"({"master_keys": [{"application": "city", "value": ")") + kSecretKey +
         R"("}], "card": {"uid": "01020304", "atr": "3B00", "city": {"header": "7590", "city_code": "3100", )" +
         R"("application_serial": "0000000012345678", "holder": )" + holder + "}" + extra + "}}";
}

// A holder with all four fields, so that the case using it can fail on the answer to reset alone.
const char kHolder[] = R"({"name": "李明", "id_number": "1", "sex": "1", "contact_card_number": "A"})";

// Each expected text is compared in full, so positions and counts matter. The first text is 9
// characters long, so its error is at column 10. A misplaced field is reported by its position,
// because its name may itself be the secret. Lengths are GBK bytes, two for a Chinese character:
// 11 characters give 22 bytes against a limit of 20, and 男 alone gives 2. The PIN case has 8
// characters, a permitted length, so the letter is what gets it refused.
const std::vector<BadProfile> kBadProfiles = {
    {"not JSON", "{\"card\": ", "not valid JSON near line 1, column 10"},
    {"syntax error on a later line", "{\n  \"reader\": {\n    \"port\": 100,\n  }\n}",
     "not valid JSON near line 4, column 3"},
    {"top level not an object", "[1, 2]", "(top level): must be an object"},
    {"unknown field", R"({"description": "x", "readr": {}})",
     "(top level): field 2 is not one of description, reader, master_keys, psams, card, memory_card, pin_pad, "
     "id_card, faults"},
    {"key pasted as a field name",
     std::string(R"({"master_keys": [{"application": "city", ")") + kSecretKey + R"(": "00"}]})",
     "master_keys[0]: field 2 is not one of application, psam_usage, psam_index, card_key, algorithm, value"},
    {"key pasted as a field name of a PSAM's own keys",
     std::string(R"({"psams": [{"slot": 0, "atr": "3B00", "master_keys": [{")") + kSecretKey + R"(": 1}]}]})",
     "psams[0].master_keys[0]: field 1 is not one of application, psam_usage, psam_index, card_key, algorithm, "
     "value"},
    {"PIN pasted as a field name", std::string(R"({"pin_pad": {")") + kSecretPin + R"(": true}})",
     "pin_pad: field 1 is not one of pin, entry"},
    {"sector key pasted as a field name",
     std::string(R"({"memory_card": {"uid": "01020304", ")") + kSecretSectorKey + R"(": "x"}})",
     "memory_card: field 2 is not one of uid, key_a, key_b, blocks, values"},
    {"missing holder field", City(R"({"name": "李明", "id_number": "1", "sex": "1"})"),
     "card.city.holder.contact_card_number: missing"},
    {"odd number of hex digits in a key",
     std::string(R"({"master_keys": [{"application": "city", "value": ")") + kSecretKey + "A\"}]}",
     "master_keys[0].value: odd number of hexadecimal digits"},
    {"key of the wrong length",
     std::string(R"({"master_keys": [{"application": "city", "value": ")") + std::string(kSecretKey, 30) + "\"}]}",
     "master_keys[0].value: 15 bytes, must be 16"},
    {"key that is not hexadecimal",
     std::string(R"({"master_keys": [{"application": "city", "value": ")") + std::string(kSecretKey, 31) + "G\"}]}",
     "master_keys[0].value: not hexadecimal"},
    {"odd-length answer to reset", City(kHolder).replace(City(kHolder).find("3B00"), 4, "3B0"),
     "card.atr: odd number of hexadecimal digits"},
    {"text that GBK cannot hold",
     City(R"({"name": "李明😀", "id_number": "1", "sex": "1", "contact_card_number": "A"})"),
     "card.city.holder.name: not representable in GBK"},
    {"name too long for the card",
     City(R"({"name": "欧阳一二三四五六七八九", "id_number": "1", "sex": "1", "contact_card_number": "A"})"),
     "card.city.holder.name: 22 bytes in GBK, at most 20 fit"},
    {"sex of two characters", City(R"({"name": "李明", "id_number": "1", "sex": "男", "contact_card_number": "A"})"),
     "card.city.holder.sex: 2 bytes in GBK, at most 1 fit"},
    {"port out of range", R"({"reader": {"port": -1}})", "reader.port: must lie between 0 and 2147483647"},
    {"port not a number", R"({"reader": {"port": "100"}})", "reader.port: must be a whole number"},
    {"PSAM slot out of range", R"({"psams": [{"slot": 4, "atr": "3B00"}]})", "psams[0].slot: must lie between 0 and 3"},
    {"two PSAMs in one slot", R"({"psams": [{"slot": 1, "atr": "3B00"}, {"slot": 1, "atr": "3B00"}]})",
     "psams[1].slot: another PSAM is already in this slot"},
    {"unknown application", R"({"master_keys": [{"application": "bus", "value": "00"}]})",
     "master_keys[0].application: must be one of city, social_security"},
    {"unknown fault operation", R"({"faults": {"failing_operations": [{"operation": "rf_explode"}]}})",
     "faults.failing_operations[0].operation: not a device operation (use its exported name, such as sam_reset)"},
    {"PIN that is not digits", std::string(R"({"pin_pad": {"pin": "12a)") + kSecretPin + "\"}}",
     "pin_pad.pin: must be 4 to 12 digits"},
    {"card and memory card together",
     R"({"card": {"uid": "01020304", "atr": "3B00"}, "memory_card": {"uid": "01020304"}})",
     "memory_card: the field holds one card at a time; remove card or memory_card"},
    {"protected holder file without a city key",
     R"({"card": {"uid": "01020304", "atr": "3B00", "city": {"header": "7590", "city_code": "3100", )"
     R"("application_serial": "0000000012345678", "holder": {"name": "a", "id_number": "1", "sex": "1", )"
     R"("contact_card_number": "A"}}}})",
     "card.city.protected: the holder file is protected but master_keys has no city key"},
    {"social security with a short answer to reset",
     std::string(R"({"master_keys": [{"application": "social_security", "value": ")") + kSecretKey +
         R"("}], "card": {"uid": "01020304", "atr": "3B00", "social_security": {"card_number": )"
         R"("00000000000000000000000000000000", "holder": {"name": "a", "id_number": "1", "sex": "1", )"
         R"("contact_card_number": "A"}}}})",
     "card.atr: the social-security keys need an answer to reset of at least 8 bytes"},
    {"identity-card name too long", R"({"id_card": {"name": "一二三四五六七八九十一二三四五六"}})",
     "id_card.name: 32 bytes in GBK, at most 30 fit"},
};

class MalformedProfile : public ::testing::TestWithParam<BadProfile> {};

// The JSON is passed as text, and test.json is just the source name expected back at the front of
// the message.
TEST_P(MalformedProfile, GivesOneLineNamingFileAndField) {
  std::string message;
  auto reader = cardsim::LoadReader(GetParam().json, "test.json", &message);
  EXPECT_EQ(reader, nullptr);
  EXPECT_EQ(message, std::string("test.json: ") + GetParam().expected);
  // A prefix is searched for, not the whole value, so that a shortened key is noticed too: the
  // case with 30 key digits could never show all 32.
  EXPECT_EQ(message.find(std::string(kSecretKey, 8)), std::string::npos) << "a key value was shown";
  EXPECT_EQ(message.find(kSecretPin), std::string::npos) << "a PIN was shown";
  EXPECT_EQ(message.find(std::string(kSecretSectorKey, 6)), std::string::npos) << "a sector key was shown";
}
// The cases are numbered by their place in the list, since their names contain blanks, which
// googletest does not allow in a test name. A case inserted in the middle renumbers those after
// it.
INSTANTIATE_TEST_SUITE_P(Profiles, MalformedProfile, ::testing::ValuesIn(kBadProfiles));

// The name is relative, so this relies on no such file in the working directory.
TEST(ProfileFile, MissingFileIsNamed) {
  std::string message;
  EXPECT_EQ(cardsim::LoadReaderFile("no-such-profile.json", &message), nullptr);
  EXPECT_EQ(message, "no-such-profile.json: cannot be opened");
}

// Both sample tests read from this folder. It has to exist, as directory_iterator throws when it
// cannot open it.
fs::path SampleFolder() { return testsupport::ProgramDirectory() / "profiles"; }

TEST(SampleProfiles, AllLoad) {
  int count = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(SampleFolder())) {
    if (entry.path().extension() != ".json") continue;
    // A fresh message for each file, and EXPECT instead of ASSERT, so that one run reports every
    // sample that fails, each with its own text.
    std::string message;
    EXPECT_NE(cardsim::LoadReaderFile(entry.path().string(), &message), nullptr) << message;
    ++count;
  }
  // Without a lower bound an empty folder would pass. More samples may be added freely; fewer than
  // six fail.
  EXPECT_GE(count, 6);
}

// The holder's name is GBK on the card, padded with blanks to its field.
TEST(SampleProfiles, HolderNameIsGbkWithTrailingBlanks) {
  std::string message;
  auto reader = cardsim::LoadReaderFile((SampleFolder() / "city-card-open.json").string(), &message);
  ASSERT_NE(reader, nullptr) << message;
  simtest::Terminal t(*reader);
  ASSERT_EQ(t.Card(simtest::Hex("00 A4 04 00 09 A0 00 00 00 03 86 98 07 01 00")).sw, 0x9000);
  // This sample gives out the holder file without an external authentication; a protected one
  // would answer 69 82 here.
  simtest::Answer holder = t.Card(simtest::Hex("00 B0 96 00 41"));
  // Must stop the test on failure, because the slice below would run past the end of an empty
  // answer.
  ASSERT_EQ(holder.sw, 0x9000);
  // The name field is the 20 bytes from offset 2: four bytes of GBK for two characters, then 16
  // blanks.
  simtest::Bytes name(holder.data.begin() + 2, holder.data.begin() + 22);
  EXPECT_EQ(name, simtest::Hex("C0 EE C3 F7 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20"));  // 李明
}

}  // namespace

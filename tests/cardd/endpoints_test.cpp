// Every endpoint through real HTTP on the loopback address, over the sample
// cards of the simulator: the six fields by name in UTF-8, the card library's
// failures as code and message, QR codes, messages and the health check.
#include <cstring>
#include <fstream>

#include <nlohmann/json.hpp>

#include "service_fixture.h"

namespace {

using carddtest::CardService;
using carddtest::Exchange;
using carddtest::Request;
using carddtest::SampleProfile;
using Json = nlohmann::json;

constexpr const char* kApp = "https://counter.example.gov.cn";

CardService::Options AppOnly() {
  CardService::Options options;
  options.origins = {kApp};
  return options;
}

// Insists on status 200 even where the card library fails, because such a failure travels as a
// code inside an ordinary answer. Tests that expect another status call Exchange themselves.
// Parsing runs with exceptions off, so a body that is not JSON gives a discarded value instead of
// throwing.
Json Post(const CardService& service, const std::string& path, const std::string& body = "") {
  const auto reply = Exchange(service.port(), Request("POST", path, service.port(), kApp, body));
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.header("content-type"),
            "application/json; charset=utf-8");
  return Json::parse(reply.body, nullptr, false);
}

struct SampleCard {
  const char* profile;
  // In the order of the names array in the test below, which pairs them by index.
  const char* fields[6];  // UTF-8
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SampleCard. Without it a failing case would be shown as raw bytes.
void PrintTo(const SampleCard& c, std::ostream* os) { *os << c.profile; }

class EverySampleCard : public ::testing::TestWithParam<SampleCard> {};

TEST_P(EverySampleCard, ReadsTheSixFieldsByName) {
  CardService service(SampleProfile(GetParam().profile), AppOnly());
  const Json card = Post(service, "/v1/card");
  const char* names[] = {"card_number", "holder_name", "identity_number", "identity_type", "sex", "contact_card_number"};
  EXPECT_EQ(card["code"], 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(card[names[i]], GetParam().fields[i]) << names[i];
  // The code and the six fields: a further member in the answer fails here.
  EXPECT_EQ(card.size(), 7u);
  // The log says who asked and what came back, never a field of the card.
  const std::string line = service.FindLogLine({"origin=https://counter.example.gov.cn", "POST /v1/card", "code=0"});
  ASSERT_FALSE(line.empty());
  for (const char* field : GetParam().fields) {
    // Short values such as "00" or "2" can turn up in a log line by chance, in a time or a port,
    // so only longer ones are searched for. The length is in bytes: a name of two Chinese
    // characters has six in UTF-8 and is checked.
    if (std::string(field).size() > 2) {
      EXPECT_EQ(line.find(field), std::string::npos) << line;
    }
  }
}

// Between them the samples have card numbers of 20 and of 32 characters, an identity number ending
// in X, names of two, three and four characters, and both values of sex.
INSTANTIATE_TEST_SUITE_P(
    Samples, EverySampleCard,
    ::testing::Values(
        SampleCard{"city-card-protected.json",
                   {"31000000000012345678", "王小红", "310101198507214521", "00", "2", "B20451178"}},
        SampleCard{"social-security-card.json",
                   {"310000D1560000050000000000024681", "欧阳建国", "31011019620918441X", "00", "1", "S31246810"}},
        SampleCard{"dual-application-card.json",
                   {"31000000000055501234", "张伟", "310115199211300318", "00", "1", "C55012340"}}));

TEST(CardEndpoint, NoCardGivesTheCodeAndItsMessage) {
  CardService service(SampleProfile("empty-field.json"), AppOnly());
  const Json card = Post(service, "/v1/card", "{}");
  // Comparing the whole object also shows that no card field, not even an empty one, comes with a
  // failure.
  EXPECT_EQ(card, Json({{"code", -200006}, {"message", "寻卡错误，错误码：-200006"}}));
  EXPECT_FALSE(service.FindLogLine({"POST /v1/card", "status=200", "code=-200006"}).empty());
}

// The open sample card with another holder name (UTF-8), written into the
// scratch folder; returns the profile's path.
std::string OpenCardNamed(const testsupport::ScratchDirectory& profiles, const std::string& holderName) {
  std::ifstream sample(SampleProfile("city-card-open.json"), std::ios::binary);
  std::string json((std::istreambuf_iterator<char>(sample)), {});
  const std::string name = "\"name\": \"李明\"";
  // The replacement needs this exact text, spacing included. ASSERT_NE cannot be used in a
  // function that returns a value, so a miss is recorded and the sample is written unchanged.
  const size_t at = json.find(name);
  EXPECT_NE(at, std::string::npos) << "the sample's holder name";
  if (at != std::string::npos) json.replace(at, name.size(), "\"name\": \"" + holderName + "\"");
  profiles.WriteLocal("named.json", json);
  return (profiles.path() / "named.json").string();
}

// 億 is 83 7C in GBK: its second byte is '|', the line's own separator.
TEST(CardEndpoint, NameWhoseSecondByteIsTheSeparatorStaysWhole) {
  // Declared before the service, so the folder holding the profile is removed only after the
  // service has gone.
  testsupport::ScratchDirectory profiles;
  CardService service(OpenCardNamed(profiles, "王億"), AppOnly());
  const Json card = Post(service, "/v1/card");
  EXPECT_EQ(card["code"], 0);
  EXPECT_EQ(card["holder_name"], "王億");
  // The field right after the name: a split at the byte 7C would have put the rest of the name
  // here and moved everything behind it by one.
  EXPECT_EQ(card["identity_number"], "310104197603150037");
}

// A name holding "|" itself makes a line of seven fields: refused with the
// separator named, never answered with shifted fields.
TEST(CardEndpoint, LineThatDoesNotSplitIsRefused) {
  testsupport::ScratchDirectory profiles;
  CardService service(OpenCardNamed(profiles, "李|明"), AppOnly());
  const auto reply = Exchange(service.port(), Request("POST", "/v1/card", service.port(), kApp));
  EXPECT_EQ(reply.status, 502);
  EXPECT_EQ(Json::parse(reply.body, nullptr, false),
            Json({{"error", "bad_holder_line"}, {"message", "持卡人信息应为六个以“|”结尾的字段"}}));
  // The library itself succeeded, so the log keeps its code 0 next to the 502 that the service
  // decided on.
  EXPECT_FALSE(service.FindLogLine({"POST /v1/card", "status=502", "code=0"}).empty());
}

// Lines a faulty library could hand over, straight to the endpoint.
const char* g_line = "";
// The call table holds plain function pointers, which cannot capture anything, so the line to hand
// over comes through a global. The copy is unbounded: a line added to the test must fit the
// outcome's text buffer.
int32_t CARD_CALL LineOfTheTest(char* info) {
  std::strcpy(info, g_line);
  return 0;
}
// This and NoMessage fill further entries of the call table. Each leaves an empty, terminated
// text, so a caller never sees an unset buffer.
int32_t CARD_CALL NoQrCode(int32_t, char* text) {
  text[0] = '\0';
  return -200102;
}
int32_t CARD_CALL NoMessage(int32_t, char* message) {
  message[0] = '\0';
  return 0;
}

TEST(CardEndpoint, OnlySixFieldsEachEndedBySeparatorAreAnswered) {
  common::CardCalls calls;
  calls.readCardInfo = LineOfTheTest;
  calls.getQrInfo = NoQrCode;
  calls.getErrMessage = NoMessage;
  const cardd::CardAnswers answers(calls);
  // Goes past HTTP and the card worker: the library call fills a new outcome, and the answer is
  // made from that alone.
  auto read = [&] {
    cardd::CardOutcome outcome;
    outcome.code = calls.readCardInfo(outcome.text.data());
    return answers.Card(outcome);
  };
  // In turn: nothing at all, four fields, a sixth field without its separator, seven fields, and
  // six proper fields with text left over behind the last separator.
  for (const char* line : {"", "A|B|C|D|", "A|B|C|D|E|F", "A|B|C|D|E|F|G|", "A|B|C|D|E|F|G"}) {
    g_line = line;
    const cardd::Reply reply = read();
    EXPECT_EQ(reply.status, 502) << line;
    EXPECT_EQ(Json::parse(reply.json, nullptr, false)["error"], "bad_holder_line") << line;
  }
  // Empty fields are valid as long as all six separators are there: this line splits into A,
  // empty, C, 00, 1, empty.
  g_line = "A||C|00|1||";
  const Json card = Json::parse(read().json, nullptr, false);
  EXPECT_EQ(card["holder_name"], "");
  EXPECT_EQ(card["identity_number"], "C");
  EXPECT_EQ(card["contact_card_number"], "");
}

TEST(QrEndpoint, ReadsTheScannersCodeAndReportsAFailure) {
  {
    // The block ends this service before the next one starts with another profile.
    CardService service(SampleProfile("qr-scanner.json"), AppOnly());
    EXPECT_EQ(Post(service, "/v1/qr", R"({"scan_param": 20})"),
              Json({{"code", 0}, {"qr_text", "https://pay.example.cn/qr?id=3100000087654321&门诊=1"}}));
    // Without a body the scan parameter is left out, and the code is read all the same.
    EXPECT_EQ(Post(service, "/v1/qr")["code"], 0);
  }
  CardService service(SampleProfile("empty-field.json"), AppOnly());
  EXPECT_EQ(Post(service, "/v1/qr"), Json({{"code", -200102}, {"message", "读取二维码信息错误，错误码：-200102"}}));
}

TEST(MessageEndpoint, GivesTheLibrarysTextForAnyCode) {
  CardService service(SampleProfile("empty-field.json"), AppOnly());
  // The last value is the lowest a 32-bit code can have, written as a subtraction because
  // 2147483648 alone does not fit an int. Code 0 means success elsewhere, but here it is looked up
  // like any other number.
  const std::pair<int32_t, const char*> cases[] = {
      {-200006, "寻卡错误，错误码：-200006"},
      {-227266, "非接触式卡片通讯错误，  《没有找到文件》6A82，错误码：-227266"},
      {0, "其它未知错误，错误码：0"},
      {-2147483647 - 1, "其它未知错误，错误码：-2147483648"},
  };
  for (const auto& [code, text] : cases) {
    EXPECT_EQ(Post(service, "/v1/message", Json({{"code", code}}).dump()), Json({{"code", code}, {"message", text}}));
  }
  // Without a web origin too: a message carries no holder data.
  const auto reply = Exchange(service.port(), Request("POST", "/v1/message", service.port(), "", R"({"code":-200001})"));
  EXPECT_EQ(reply.status, 200);
  EXPECT_NE(reply.body.find("打开读卡器端口错误"), std::string::npos);
}

TEST(HealthEndpoint, AnswersWithTheVersion) {
  CardService service(SampleProfile("empty-field.json"), AppOnly());
  // Asked without an origin, and compared as a whole, so the answer holds the status and the
  // version and nothing more.
  const auto reply = Exchange(service.port(), Request("GET", "/v1/health", service.port()));
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(Json::parse(reply.body, nullptr, false), Json({{"status", "ok"}, {"version", CARDD_VERSION}}));
}

}  // namespace

// The service's section of the configuration file.
#include "service_config.h"
#include "service_fixture.h"

namespace {

using cardd::LoadServiceConfig;
using cardd::ServiceConfig;

// One config object takes both loads, so the second one also shows that values from a file replace
// what an earlier load left there.
TEST(ServiceConfig, DefaultsWithoutASectionAndValuesFromIt) {
  testsupport::ScratchDirectory scratch;
  scratch.WriteLocal("none.ini", "[reader_config]\nport=3\n");
  ServiceConfig config;
  std::string error;
  // A bare file name finds the file in the scratch folder; the load further down passes a full
  // path instead.
  ASSERT_TRUE(LoadServiceConfig("none.ini", &config, &error)) << error;
  EXPECT_EQ(config.port, cardd::kDefaultPort);
  EXPECT_TRUE(config.allowedOrigins.empty());

  // The section name is in capitals here and in small letters in the tests below. The origins are
  // split by a comma and a space, by two spaces, and end in a comma, yet exactly three entries
  // must come out, none of them empty.
  scratch.WriteLocal("given.ini",
                     "[CARDD_CONFIG]\nport = 18080\nallowed_origins=https://a.example, http://127.0.0.1:8080  "
                     "http://[::1]:3000,\nbusy_wait_ms=250\nrequest_timeout_ms=1500\n");
  ASSERT_TRUE(LoadServiceConfig((scratch.path() / "given.ini").string(), &config, &error)) << error;
  EXPECT_EQ(config.port, 18080);
  EXPECT_EQ(config.allowedOrigins,
            (std::vector<std::string>{"https://a.example", "http://127.0.0.1:8080", "http://[::1]:3000"}));
  EXPECT_EQ(config.busyWaitMs, 250u);
  EXPECT_EQ(config.requestTimeoutMs, 1500u);
}

TEST(ServiceConfig, WithoutAPathTheCurrentDirectoryFirstThenTheWindowsDirectory) {
  testsupport::ScratchDirectory scratch;
  scratch.WriteWindows("CardReader_QK.INI", "[cardd_config]\nport=18001\n");
  ServiceConfig config;
  std::string error;
  ASSERT_TRUE(LoadServiceConfig("", &config, &error)) << error;
  EXPECT_EQ(config.port, 18001);
  // The Windows copy with 18001 is still there, so 18002 can only come from the local file being
  // preferred.
  scratch.WriteLocal("CardReader_QK.INI", "[cardd_config]\nport=18002\n");
  ASSERT_TRUE(LoadServiceConfig("", &config, &error)) << error;
  EXPECT_EQ(config.port, 18002);
}

TEST(ServiceConfig, AValueThatCannotBeUsedNamesItsKey) {
  testsupport::ScratchDirectory scratch;
  // Each pair is a line and the text its error must hold: the key for a number, the quoted entry
  // for an origin. 65536 is one past the largest port. In the last case the first origin is fine,
  // and the error must name the second.
  const std::pair<std::string, std::string> cases[] = {
      {"port=80x", "cardd_config.port"},
      {"port=65536", "cardd_config.port"},
      {"busy_wait_ms=-1", "cardd_config.busy_wait_ms"},
      {"request_timeout_ms=5", "cardd_config.request_timeout_ms"},
      {"allowed_origins=*", "\"*\""},
      {"allowed_origins=null", "\"null\""},
      {"allowed_origins=https://a.example/", "\"https://a.example/\""},
      {"allowed_origins=https://A.example", "\"https://A.example\""},
      {"allowed_origins=https://a.example:443", "\"https://a.example:443\""},
      {"allowed_origins=http://a.example:080", "\"http://a.example:080\""},
      {"allowed_origins=ftp://a.example", "\"ftp://a.example\""},
      {"allowed_origins=https://a.example https://user@b.example", "\"https://user@b.example\""},
  };
  for (const auto& [line, named] : cases) {
    scratch.WriteLocal("bad.ini", "[cardd_config]\n" + line + "\n");
    ServiceConfig config;
    std::string error;
    EXPECT_FALSE(LoadServiceConfig("bad.ini", &config, &error)) << line;
    EXPECT_NE(error.find(named), std::string::npos) << line << ": " << error;
  }
  ServiceConfig config;
  std::string error;
  // A missing section gives defaults, but a file asked for by name that does not exist is an
  // error.
  EXPECT_FALSE(LoadServiceConfig("missing.ini", &config, &error));
  EXPECT_NE(error.find("missing.ini"), std::string::npos);
}

}  // namespace

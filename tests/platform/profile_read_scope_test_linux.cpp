// The Linux reader checks a kept file once per read scope: an edit made in
// the middle of a scope shows at the first read after it, never half-way.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "profile_file.h"
#include "test_support.h"

namespace {

TEST(ProfileReadScope, AnEditShowsAtTheFirstReadAfterTheScope) {
  testsupport::ScratchDirectory scratch;
  namespace fs = std::filesystem;
  const auto age = [&] {
    const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(30);
    fs::last_write_time(scratch.path() / "CardReader_QK.INI", old);
    fs::last_write_time(scratch.path(), old);
  };
  const auto read = [] {
    char out[50] = {};
    plat::ReadProfileString("reader_config", "port", "101", out, sizeof out, ".\\CardReader_QK.INI");
    return std::string(out);
  };
  scratch.WriteLocal("CardReader_QK.INI", "[reader_config]\nport=11\n");
  age();
  EXPECT_EQ(read(), "11");
  {
    const plat::ProfileReadScope scope;
    EXPECT_EQ(read(), "11");
    scratch.WriteLocal("CardReader_QK.INI", "[reader_config]\nport=22\n");
    EXPECT_EQ(read(), "11") << "checked once in the scope";
    {
      const plat::ProfileReadScope nested;
      EXPECT_EQ(read(), "11") << "a nested scope is the same scope";
    }
    EXPECT_EQ(read(), "11");
  }
  EXPECT_EQ(read(), "22") << "the next read outside the scope";
  {
    const plat::ProfileReadScope scope;
    EXPECT_EQ(read(), "22") << "a new scope checks again";
  }
}

}  // namespace

// What only the Linux reader has: kept files checked once per read scope, and
// folders where names may differ in case alone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "profile_file.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;

// Makes a file and its folder old, as an installed configuration is, so that
// the file is kept.
void Age(const fs::path& file) {
  const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(30);
  fs::last_write_time(file, old);
  fs::last_write_time(file.parent_path(), old);
}

std::string ReadPort() {
  char out[50] = {};
  plat::ReadProfileString("reader_config", "port", "101", out, sizeof out, ".\\CardReader_QK.INI");
  return std::string(out);
}

// A kept file found by its exact name is checked by its own identity alone; a
// name matched in another case also by its folder's, so the exact name
// appearing beside it takes over, and the other comes back once it is gone.
TEST(ProfileReaderCase, TheExactNameTakesOverAndGivesBackAtTheNextRead) {
  testsupport::ScratchDirectory scratch;
  scratch.WriteLocal("cardreader_qk.ini", "[reader_config]\nport=33\n");
  Age(scratch.path() / "cardreader_qk.ini");
  EXPECT_EQ(ReadPort(), "33");
  EXPECT_EQ(ReadPort(), "33");
  scratch.WriteLocal("CardReader_QK.INI", "[reader_config]\nport=55\n");
  EXPECT_EQ(ReadPort(), "55") << "the exact name beside another case";
  Age(scratch.path() / "CardReader_QK.INI");
  EXPECT_EQ(ReadPort(), "55");
  fs::remove(scratch.path() / "CardReader_QK.INI");
  EXPECT_EQ(ReadPort(), "33") << "the exact name removed, the other case left";
}

// An edit made in the middle of a read scope shows at the first read after
// it, never half-way.
TEST(ProfileReadScope, AnEditShowsAtTheFirstReadAfterTheScope) {
  testsupport::ScratchDirectory scratch;
  scratch.WriteLocal("CardReader_QK.INI", "[reader_config]\nport=11\n");
  Age(scratch.path() / "CardReader_QK.INI");
  EXPECT_EQ(ReadPort(), "11");
  {
    const plat::ProfileReadScope scope;
    EXPECT_EQ(ReadPort(), "11");
    scratch.WriteLocal("CardReader_QK.INI", "[reader_config]\nport=22\n");
    EXPECT_EQ(ReadPort(), "11") << "checked once in the scope";
    {
      const plat::ProfileReadScope nested;
      EXPECT_EQ(ReadPort(), "11") << "a nested scope is the same scope";
    }
    EXPECT_EQ(ReadPort(), "11");
  }
  EXPECT_EQ(ReadPort(), "22") << "the next read outside the scope";
  {
    const plat::ProfileReadScope scope;
    EXPECT_EQ(ReadPort(), "22") << "a new scope checks again";
  }
}

// A scope belongs to the thread that opened it: reads on another thread, in
// a scope of their own or not, check the file as if none were open.
TEST(ProfileReadScope, OnlyTheThreadThatOpenedItReadsWithinIt) {
  testsupport::ScratchDirectory scratch;
  scratch.WriteLocal("CardReader_QK.INI", "[reader_config]\nport=11\n");
  Age(scratch.path() / "CardReader_QK.INI");
  const plat::ProfileReadScope scope;
  EXPECT_EQ(ReadPort(), "11");
  scratch.WriteLocal("CardReader_QK.INI", "[reader_config]\nport=22\n");
  EXPECT_EQ(ReadPort(), "11") << "checked once in the scope";
  std::string outside, inOwnScope;
  std::thread([&] {
    outside = ReadPort();
    const plat::ProfileReadScope other;
    inOwnScope = ReadPort();
  }).join();
  EXPECT_EQ(outside, "22");
  EXPECT_EQ(inOwnScope, "22");
}

}  // namespace

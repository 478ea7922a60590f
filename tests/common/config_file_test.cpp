// Which copy of the configuration file a reader of its keys takes: the
// current directory's when it names them, and the driver's port, kept as it
// has always been read, yields only to a key written empty.
#include "config_file.h"

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace {

using common::ConfigCopy;
using common::YieldWhen;

// One row of the table. A null text means that copy is not written at all, which differs from a
// file that lacks the keys; what only labels a failed expectation.
struct ChoiceCase {
  const char* what;
  const char* local;    // .\CardReader_QK.INI, nullptr: none
  const char* windows;  // the Windows directory's copy, nullptr: none
  YieldWhen when;
  ConfigCopy expected;
};

class ConfigCopyChoice : public ::testing::TestWithParam<ChoiceCase> {};

// Each row builds its own scratch directory, and the files have to be written before the choice is
// made because their contents decide it.
TEST_P(ConfigCopyChoice, FollowsTheKeysOfTheCurrentDirectorysCopy) {
  const ChoiceCase& c = GetParam();
  testsupport::ScratchDirectory scratch;
  if (c.local != nullptr) scratch.WriteLocal("CardReader_QK.INI", c.local);
  if (c.windows != nullptr) scratch.WriteWindows("CardReader_QK.INI", c.windows);
  // Section and keys are the same for every row, so a row varies only the two files and the rule.
  // Naming two keys lets a row settle how they combine: baud=9600 alone keeps the current
  // directory's copy under KeysUnnamed.
  EXPECT_EQ(common::ChooseConfigCopy("reader_config", {"port", "baud"}, c.when), c.expected) << c.what;
}

constexpr auto kCurrent = ConfigCopy::CurrentDirectory;
constexpr auto kWindows = ConfigCopy::WindowsDirectory;
constexpr auto kUnnamed = YieldWhen::KeysUnnamed;
constexpr auto kEmpty = YieldWhen::KeyWrittenEmpty;

// The Windows copy can be the expected answer even where none is written, as in the first row: the
// choice follows the current directory's file. Under KeyWrittenEmpty, port= and baud= together
// give the Windows copy, while port= with baud missing does not.
INSTANTIATE_TEST_SUITE_P(
    Copies, ConfigCopyChoice,
    ::testing::Values(
        ChoiceCase{"no file at all", nullptr, nullptr, kUnnamed, kWindows},
        ChoiceCase{"the second key alone names it", "[reader_config]\nbaud=9600\n", "[reader_config]\nport=7\n",
                   kUnnamed, kCurrent},
        ChoiceCase{"names and values without regard to case", "[READER_CONFIG]\nPort = 3\n", nullptr, kUnnamed,
                   kCurrent},
        ChoiceCase{"keys written empty", "[reader_config]\nport=\nbaud=  \n", "[reader_config]\nport=7\n", kUnnamed,
                   kWindows},
        ChoiceCase{"the keys in another section", "[dllname_config]\nport=3\n", nullptr, kUnnamed, kWindows},
        ChoiceCase{"a comment is not a key", "[reader_config]\n;port=3\n", nullptr, kUnnamed, kWindows},
        // The driver's port: a missing file or key keeps the current directory's copy.
        ChoiceCase{"no file, the port's way", nullptr, "[reader_config]\nport=7\n", kEmpty, kCurrent},
        ChoiceCase{"no key, the port's way", "[reader_config]\n", "[reader_config]\nport=7\n", kEmpty, kCurrent},
        ChoiceCase{"every key written empty, the port's way", "[reader_config]\nport=\nbaud=\n", nullptr, kEmpty,
                   kWindows},
        ChoiceCase{"one key written empty, the other missing", "[reader_config]\nport=\n", nullptr, kEmpty,
                   kCurrent}));

// The copies hold different values, 3 and 4, so the value read back tells which file a name
// reached.
TEST(ConfigFileName, BothSpellingsReachTheChosenCopy) {
  testsupport::ScratchDirectory scratch;
  scratch.WriteLocal("CardReader_QK.INI", "[reader_config]\npsamid=3\n");
  scratch.WriteWindows("CardReader_QK.INI", "[reader_config]\npsamid=4\n");
  for (common::Extension extension : {common::Extension::Upper, common::Extension::Lower}) {
    // Fresh zeroed buffers in each pass, with an empty default below, keep a value read under one
    // spelling from passing for the other.
    char local[8] = {};
    char windows[8] = {};
    plat::ReadProfileString("reader_config", "psamid", "", local, sizeof local,
                            common::ConfigFileName(ConfigCopy::CurrentDirectory, extension));
    plat::ReadProfileString("reader_config", "psamid", "", windows, sizeof windows,
                            common::ConfigFileName(ConfigCopy::WindowsDirectory, extension));
    EXPECT_STREQ(local, "3");
    EXPECT_STREQ(windows, "4");
  }
}

}  // namespace

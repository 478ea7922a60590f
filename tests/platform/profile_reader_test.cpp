// One table of profile-file cases, run on both systems: on Linux against our
// reader, on Windows against GetPrivateProfileStringA through the same wrapper,
// so that the two are shown to give the same answers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "profile_file.h"
#include "test_support.h"

namespace {

// Each table row puts at most one file on disk, asks for one key through plat::ReadProfileString
// and compares the text, the returned count and the byte just past the given size. The place of
// the file is part of a row, so the search for the file is tested along with the parsing. Two
// further tests call the same function directly, one with a size of zero and one with edits made
// between reads. In that last test the order of steps matters: each read follows a change to what
// the read before it found.
enum class Where { Local, Windows, Nowhere };

// Rows fill the fields by position, so a new field or another order here must be carried into
// every row. A row with Where::Nowhere leaves storedAs and content empty, since nothing is written
// for it.
struct ProfileCase {
  const char* name;
  Where where;
  const char* storedAs;  // file name on disk
  const char* content;
  // A leading ".\\" names the current folder and a bare name the Windows directory. The case may
  // differ from storedAs: "CARDREADER_QK.INI" on disk is found as "CardReader_QK.ini".
  const char* readAs;  // file name handed to the reader
  const char* section;
  const char* key;
  const char* defaultValue;
  // Must stay below 64, the length of the test's buffer, because the test also looks at the byte
  // at this index.
  uint32_t size;
  const char* expected;
};

// The size counts the NUL: "abcdef" read with size 4 gives "abc" and a count of 3. Names must stay
// different from each other even after their punctuation is replaced, since they become test
// names.
const ProfileCase kCases[] = {
    {"plain value", Where::Local, "CardReader_QK.INI", "[dllname_config]\ndllname=readerdrv\n",
     ".\\CardReader_QK.INI", "dllname_config", "dllname", " ", 50, "readerdrv"},
    {"blanks around key and value", Where::Local, "CardReader_QK.INI", "[s]\n  port  =   7 8  \n",
     ".\\CardReader_QK.INI", "s", "port", "101", 50, "7 8"},
    {"blanks inside the brackets", Where::Local, "CardReader_QK.INI", "[ device_config  ]\nbackend=none\n",
     ".\\CardReader_QK.INI", "device_config", "backend", " ", 50, "none"},
    {"section and key ignore case", Where::Local, "CardReader_QK.INI", "[READER_CONFIG]\nPSAMID=3\n",
     ".\\CardReader_QK.INI", "reader_config", "psamid", " ", 50, "3"},
    {"CRLF line ends", Where::Local, "CardReader_QK.INI", "[s]\r\nk=v\r\nj=w\r\n", ".\\CardReader_QK.INI", "s",
     "k", "", 50, "v"},
    {"missing key gives default", Where::Local, "CardReader_QK.INI", "[s]\nother=1\n", ".\\CardReader_QK.INI",
     "s", "port", "101", 50, "101"},
    {"key of another section", Where::Local, "CardReader_QK.INI", "[a]\nport=5\n[s]\nx=1\n",
     ".\\CardReader_QK.INI", "s", "port", "101", 50, "101"},
    {"missing file gives default", Where::Nowhere, "", "", ".\\CardReader_QK.INI", "s", "port", "115200", 50,
     "115200"},
    {"default of one blank is empty", Where::Nowhere, "", "", ".\\CardReader_QK.INI", "s", "k", " ", 50, ""},
    {"trailing blanks of default dropped", Where::Nowhere, "", "", ".\\CardReader_QK.INI", "s", "k", "ab  ", 50,
     "ab"},
    {"empty value is not the default", Where::Local, "CardReader_QK.INI", "[s]\nport=\n", ".\\CardReader_QK.INI",
     "s", "port", "101", 50, ""},
    {"value cut to size - 1", Where::Local, "CardReader_QK.INI", "[s]\nk=abcdef\n", ".\\CardReader_QK.INI", "s",
     "k", "", 4, "abc"},
    {"60 characters cut to 49", Where::Local, "CardReader_QK.INI",
     "[s]\nk=123456789012345678901234567890123456789012345678901234567890\n", ".\\CardReader_QK.INI", "s", "k",
     " ", 50, "1234567890123456789012345678901234567890123456789"},
    {"default cut to size - 1", Where::Nowhere, "", "", ".\\CardReader_QK.INI", "s", "k", "115200", 3, "11"},
    {"comment line ignored", Where::Local, "CardReader_QK.INI", "[s]\n;k=1\n", ".\\CardReader_QK.INI", "s", "k",
     "d", 50, "d"},
    {"quotes around a value removed", Where::Local, "CardReader_QK.INI", "[s]\nk=\"a b\"\n",
     ".\\CardReader_QK.INI", "s", "k", "", 50, "a b"},
    {"bare name reads the Windows directory", Where::Windows, "CardReader_QK.INI", "[s]\nk=win\n",
     "CardReader_QK.INI", "s", "k", "", 50, "win"},
    {"dot-backslash does not read the Windows directory", Where::Windows, "CardReader_QK.INI", "[s]\nk=win\n",
     ".\\CardReader_QK.INI", "s", "k", "def", 50, "def"},
    {"file name ignores case, local", Where::Local, "cardreader_qk.ini", "[s]\nk=lower\n",
     ".\\CardReader_QK.INI", "s", "k", "", 50, "lower"},
    {"file name ignores case, Windows directory", Where::Windows, "CARDREADER_QK.INI", "[s]\nk=upper\n",
     "CardReader_QK.ini", "s", "k", "", 50, "upper"},
    {"first of two keys", Where::Local, "CardReader_QK.INI", "[s]\nk=1\nk=2\n", ".\\CardReader_QK.INI", "s", "k",
     "", 50, "1"},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ProfileCase. Without it a failure would show the row as raw bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

class ProfileReader : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(ProfileReader, GivesTheWindowsAnswer) {
  const ProfileCase& c = GetParam();
  testsupport::ScratchDirectory scratch;
  // A Nowhere row passes both conditions and writes nothing, which leaves the reader with its
  // default.
  if (c.where == Where::Local) scratch.WriteLocal(c.storedAs, c.content);
  if (c.where == Where::Windows) scratch.WriteWindows(c.storedAs, c.content);

  char out[64];
  // The fill holds no NUL, so the text comparison below depends on the reader ending the text
  // itself. No expected text contains "#", so the mark cannot be mistaken for output.
  std::fill(std::begin(out), std::end(out), '#');
  uint32_t n = plat::ReadProfileString(c.section, c.key, c.defaultValue, out, c.size, c.readAs);
  EXPECT_STREQ(out, c.expected);
  EXPECT_EQ(n, std::string(c.expected).size());
  // With size 50 this is out[50], the first byte the reader may not touch.
  EXPECT_EQ(out[c.size], '#') << "wrote past the size it was given";
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileReader, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProfileCase>& info) {
                           std::string name;
                           // GoogleTest takes only letters, digits and underscores here: "value
                           // cut to size - 1" becomes "value_cut_to_size___1". The cast matters
                           // because isalnum is undefined for a negative char.
                           for (const char* p = info.param.name; *p; ++p)
                             name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
                           return name;
                         });

// With no room even for a NUL, the count must be 0 and the default "abc" must not reach the
// buffer.
TEST(ProfileReaderLimits, ZeroSizeWritesNothing) {
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(plat::ReadProfileString("s", "k", "abc", out, 0, ".\\CardReader_QK.INI"), 0u);
  EXPECT_EQ(out[0], 'x');
}

// A file read once and unchanged since is not read from disk again on Linux;
// whatever changes it (a rewrite of the same size, another file of the same
// name in another case, a change of the current directory) shows at the very
// next read. The file and its folder are made old first, as an installed
// configuration is, so that they are kept.
TEST(ProfileReaderEdits, AnEditShowsAtTheNextReadAfterTheFileWasKept) {
  testsupport::ScratchDirectory scratch;
  namespace fs = std::filesystem;
  // The folder aged here is the scratch folder, whatever folder the file is in. Every write makes
  // the file new again, so this is called again after each one.
  const auto age = [&](const fs::path& file) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::seconds(30);
    std::error_code ignored;  // a folder's time cannot be set everywhere; the reads must hold regardless
    fs::last_write_time(file, old, ignored);
    fs::last_write_time(scratch.path(), old, ignored);
  };
  // No step stores port 101, so that answer means that no file was found.
  const auto read = [] {
    char out[50] = {};
    plat::ReadProfileString("reader_config", "port", "101", out, sizeof out, ".\\CardReader_QK.INI");
    return std::string(out);
  };
  scratch.WriteLocal("CardReader_QK.INI", "[reader_config]\nport=11\n");
  age(scratch.path() / "CardReader_QK.INI");
  EXPECT_EQ(read(), "11");
  EXPECT_EQ(read(), "11");

  // "11" and "22" are equally long, so the file's size cannot give the change away.
  scratch.WriteLocal("CardReader_QK.INI", "[reader_config]\nport=22\n");
  EXPECT_EQ(read(), "22") << "a rewrite of the same size";
  age(scratch.path() / "CardReader_QK.INI");
  EXPECT_EQ(read(), "22");

  fs::remove(scratch.path() / "CardReader_QK.INI");
  EXPECT_EQ(read(), "101") << "the file removed";
  scratch.WriteLocal("cardreader_qk.ini", "[reader_config]\nport=33\n");
  EXPECT_EQ(read(), "33") << "another name's case";
  age(scratch.path() / "cardreader_qk.ini");
  EXPECT_EQ(read(), "33");

  const fs::path other = scratch.path() / "other";
  fs::create_directory(other);
  // The unnamed stream closes at the end of this statement. Were it still open, a later flush
  // would undo the old time set on the next line.
  std::ofstream(other / "CardReader_QK.INI") << "[reader_config]\nport=44\n";
  age(other / "CardReader_QK.INI");
  std::error_code ignored;
  // The helper has aged only the scratch folder, so the new subfolder gets its old time here.
  fs::last_write_time(other, fs::file_time_type::clock::now() - std::chrono::seconds(30), ignored);
  fs::current_path(other);
  EXPECT_EQ(read(), "44") << "another current directory";
  // The name passed to the reader is the same text as before; only the current folder decides
  // between 44 and 33.
  fs::current_path(scratch.path());
  EXPECT_EQ(read(), "33");
}

}  // namespace

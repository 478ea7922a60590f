// Loading the card library: where the driver name comes from, the binding of
// the driver's entry points, the handshake, and what a failed load leaves.
#include <filesystem>
#include <fstream>

#include "card_library_fixture.h"
#include "handshake.h"

namespace cardtests {
namespace {

namespace fs = std::filesystem;

// Checks loading on systems that report a failed initialisation in different ways, which
// ExpectLoadFailed hides from the tests.
class CardLibraryLoad : public CardLibraryFixture {
 protected:
  // What a failed initialisation must look like on this system.
  void ExpectLoadFailed(LoadOutcome outcome) {
    // Where the system refuses the load there are no exports to call, so the outcome is all that
    // can be checked.
    if (testsupport::kFailedInitRefusesLoad) {
      EXPECT_EQ(outcome, LoadOutcome::Refused);
      return;
    }
    // Fatal, because the calls below need a library that is loaded.
    ASSERT_EQ(outcome, LoadOutcome::Disabled);
    // Preset so that a disabled export writing to its buffer would be noticed.
    char text[500] = "untouched";
    EXPECT_EQ(ReadCardInfo(text), -200100);
    EXPECT_EQ(GetQrInfo(20, text), -200100);
    EXPECT_STREQ(text, "untouched");
    char message[200] = {};
    EXPECT_EQ(GetErrMessage(-200006, message), 0);
    EXPECT_GT(std::string(message).size(), 0u) << "messages keep working after a failed load";
  }
};

TEST_F(CardLibraryLoad, SendsTheAgreedHandshakeOnce) {
  WriteConfig(FakeDriverName());
  ASSERT_EQ(LoadCardLibrary(), LoadOutcome::Loaded);
  std::vector<FakeCall> calls = CallsOf("Reader_Config");
  ASSERT_EQ(calls.size(), 1u);
  const FakeCall& c = calls[0];
  EXPECT_EQ(c.args[0], common::handshake::kNumber1);
  EXPECT_EQ(c.args[1], common::handshake::kNumber2);
  EXPECT_EQ(c.args[2], common::handshake::kNumber3);
  EXPECT_EQ(c.args[5], common::handshake::kNumber4);
  EXPECT_EQ(c.args[7], common::handshake::kNumber5);
  // Built with an explicit length because the data holds zero bytes between its texts.
  std::string texts(reinterpret_cast<const char*>(c.data), c.dataLength);
  // The zeros are added as single characters, since a literal containing them would be cut at the
  // first. That makes 6 + 1 + 6 + 1 + 12 = 26 bytes, with no zero at the end.
  EXPECT_EQ(texts, std::string("QKCARD") + '\0' + "HYREAD" + '\0' + "CITIZENCARD3");
  EXPECT_EQ(EntryNames(), std::vector<std::string>{"Reader_Config"}) << "nothing else is called at load";
}

TEST_F(CardLibraryLoad, MissingDriverFileFailsTheLoad) {
  WriteConfig(testsupport::LibraryFileName("no_such_driver"));
  ExpectLoadFailed(LoadCardLibrary());
}

TEST_F(CardLibraryLoad, DriverWithoutRemoveCardFailsTheLoadBeforeTheHandshake) {
  WriteConfig(testsupport::LibraryFileName("fake_readerdrv_noremove"));
  ExpectLoadFailed(LoadCardLibrary());
}

TEST_F(CardLibraryLoad, AnyNonZeroHandshakeAnswerFailsTheLoad) {
  // One negative and one positive answer, so a check for negative codes alone would not pass.
  for (int32_t answer : {-200099, 5}) {
    SCOPED_TRACE(answer);
    ResetFake();
    SetDefault("Reader_Config", answer);
    WriteConfig(FakeDriverName());
    ExpectLoadFailed(LoadCardLibrary());
    EXPECT_EQ(CallsOf("Reader_Config").size(), 1u);
    // Released before the next round, so that the library initialises again and sends its own
    // handshake.
    card_.reset();
  }
}

// The scratch directory is left empty, so neither place offers a file.
TEST_F(CardLibraryLoad, NoConfigurationAnywhereFailsTheLoad) { ExpectLoadFailed(LoadCardLibrary()); }

TEST_F(CardLibraryLoad, BlankDriverNameFailsTheLoad) {
  WriteConfig("   ");
  ExpectLoadFailed(LoadCardLibrary());
}

TEST_F(CardLibraryLoad, WindowsDirectoryCopyIsUsedWhenTheLocalOneHasNoName) {
  // The file and its key exist but the value is empty, which must count as having no name.
  scratch_.WriteLocal("CardReader_QK.INI", "[dllname_config]\ndllname=\n");
  scratch_.WriteWindows("CardReader_QK.INI", "[dllname_config]\ndllname=" + FakeDriverName() + "\n");
  EXPECT_EQ(LoadCardLibrary(), LoadOutcome::Loaded);
}

TEST_F(CardLibraryLoad, WindowsDirectoryCopyAloneIsEnough) {
  scratch_.WriteWindows("CardReader_QK.INI", "[dllname_config]\ndllname=" + FakeDriverName() + "\n");
  EXPECT_EQ(LoadCardLibrary(), LoadOutcome::Loaded);
}

TEST_F(CardLibraryLoad, LocalCopyWinsOverTheWindowsDirectory) {
  // The local name is present but its file is not. A failed load does not fall back to the other
  // copy; only a missing name does.
  WriteConfig(testsupport::LibraryFileName("no_such_driver"));
  scratch_.WriteWindows("CardReader_QK.INI", "[dllname_config]\ndllname=" + FakeDriverName() + "\n");
  ExpectLoadFailed(LoadCardLibrary());
}

TEST_F(CardLibraryLoad, DriverNameIsCutTo49Characters) {
  // A copy of the fake beside the configuration, named through a relative
  // path padded to exactly 49 characters and followed by 11 more.
  // The padding comes in pairs (".", separator), so the file name takes the parity.
  std::string file = testsupport::LibraryFileName("fk");
  // Padding grows by two characters, so the rest must be even. A file name of 9 characters leaves
  // 40, which is 20 pairs; one of 8 leaves 41 and needs the longer name.
  if ((49 - file.size()) % 2 != 0) file = testsupport::LibraryFileName("fkx");
  fs::copy_file(testsupport::ProgramDirectory() / FakeDriverName(), scratch_.path() / file);
  const std::string step = std::string(".") + static_cast<char>(fs::path::preferred_separator);
  std::string name;
  while (name.size() + file.size() < 49) name += step;
  name = name.substr(0, 49 - file.size()) + file;
  ASSERT_EQ(name.size(), 49u);
  // The character before the file name must be a separator, or the path would name a different
  // file.
  ASSERT_EQ(name[name.size() - file.size() - 1], static_cast<char>(fs::path::preferred_separator));
  // The full text names no existing file, so a successful load shows that everything after
  // character 49 was dropped.
  WriteConfig(name + "_ignored__");  // 60 characters in all with the '_'s
  EXPECT_EQ(LoadCardLibrary(), LoadOutcome::Loaded);
}

}  // namespace
}  // namespace cardtests

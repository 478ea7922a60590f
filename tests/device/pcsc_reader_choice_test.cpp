// Which readers the pcsc backend takes for the card and the module slots:
// from the configured names, else from what the readers hold, and again when
// the list of readers changes.
#include "pcsc_backend_fixture.h"

#include <algorithm>
#include <vector>

#include "reader_choice.h"

namespace pcsctest {
namespace {

using device::pcsc::ChooseReaders;
using device::pcsc::ListedReader;
using device::pcsc::ReaderChoice;

// Each case gives the readers in list order and the indexes expected from that list: card for the
// field, slot0 and slot1 for the module slots. An index of -1 means no reader was left for that
// slot, as with two readers, where the field takes one and slot 0 the other.
struct ChoiceCase {
  const char* name;
  std::vector<FakeReader> readers;  // name, card present, ATR
  PcscSettings settings;
  int card;
  int slot0;
  int slot1;
  device::pcsc::ChoiceReason why;  // of the field's reader
};

TEST(PcscReaderChoice, NamedReadersAndTheRestInOrder) {
  using Why = device::pcsc::ChoiceReason;
  auto reader = [](const char* name, bool card, const Bytes& atr) {
    FakeReader r;
    r.name = name;
    r.cardPresent = card;
    r.atr = atr;
    return r;
  };
  // The cases run down the order of preference for the field's reader: a configured name, a
  // contactless ATR, a contactless reader name, any card held, then the first in the list. The
  // slots then take the remaining readers in list order. In the third case B holds the first card,
  // so the field gets 1, slot 0 goes back to A at 0 although it is empty, and slot 1 gets C at 2.
  const ChoiceCase cases[] = {
      {"contactless answer first, whatever the order",
       {reader("SAM reader 0", true, kSamAtr), reader("Desk reader 1", true, kContactlessAtr)}, Settings(), 1, 0, -1, Why::kContactlessCard},
      {"a reader named for contactless cards",
       {reader("Two 00 ICC", true, kSamAtr), reader("Two 01 PICC", false, {})}, Settings(), 1, 0, -1,
       Why::kContactlessName},
      {"else the first holding a card",
       {reader("A", false, {}), reader("B", true, kSamAtr), reader("C", true, kSamAtr)}, Settings(), 1, 0, 2,
       Why::kHoldsCard},
      {"else the first", {reader("A", false, {}), reader("B", false, {})}, Settings(), 0, 1, -1, Why::kFirst},
      {"names are fragments, letter case ignored",
       {reader("Maker Desk 0", true, kSamAtr), reader("Maker SAM 1", true, kSamAtr)}, Settings("desk", "sam"), 0, 1,
       -1, Why::kNamed},
      {"a slot named takes its reader away from the field",
       {reader("X PICC", true, kContactlessAtr), reader("Y", true, kSamAtr)}, Settings("", "picc"), 1, 0, -1,
       Why::kHoldsCard},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ListedReader> listed(c.readers.size());
    for (size_t i = 0; i < c.readers.size(); ++i) {
      // The entry borrows the characters of the case's own string, which lives in cases until the
      // test ends. A name taken from a temporary would dangle by the time ChooseReaders reads it.
      listed[i].name = c.readers[i].name.c_str();
      listed[i].cardPresent = c.readers[i].cardPresent;
      // The copy is not bounded by the destination, so an ATR added to a case has to fit the array
      // in ListedReader. The length is set apart from it, as the array does not tell how much of
      // it is used.
      std::copy(c.readers[i].atr.begin(), c.readers[i].atr.end(), listed[i].atr.begin());
      listed[i].atrLength = c.readers[i].atr.size();
    }
    ReaderChoice choice;
    char message[200] = {};
    ASSERT_TRUE(ChooseReaders(c.settings, listed.data(), static_cast<int>(listed.size()), &choice, message,
                              sizeof message));
    EXPECT_EQ(choice.cardReader, c.card);
    EXPECT_EQ(choice.slotReaders[0], c.slot0);
    EXPECT_EQ(choice.slotReaders[1], c.slot1);
    EXPECT_EQ(choice.cardReason, c.why);
    // Slot 0 counts as named only if its own setting is filled in. In the last case "picc" takes
    // reader 0 by name, while in the others slot 0 just gets the next reader left over. The reason
    // for slot 1 is not compared.
    EXPECT_EQ(choice.slotReasons[0], c.settings.slotReaders[0][0] != '\0' ? Why::kNamed : Why::kNextLeft);
  }
}

TEST(PcscReaderChoice, NameThatMatchesNothingNamesTheKey) {
  ListedReader one;
  one.name = "Desk reader";
  ReaderChoice choice;
  char message[200] = {};
  EXPECT_FALSE(ChooseReaders(Settings("kiosk"), &one, 1, &choice, message, sizeof message));
  EXPECT_STREQ(message, ".\\CardReader_QK.INI: device_config.pcsc_reader: no reader matches \"kiosk\"");
  // With the field's name left empty, the field can take the only reader, so the failure comes
  // from slot 0 and the message has to name that key instead.
  EXPECT_FALSE(ChooseReaders(Settings("", "sam"), &one, 1, &choice, message, sizeof message));
  EXPECT_STREQ(message, ".\\CardReader_QK.INI: device_config.pcsc_slot0: no reader matches \"sam\"");
}

TEST_F(PcscBackendTest, ConfiguredNameThatMatchesNothingFailsTheOpen) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(Backend(Settings("kiosk"))->DevOpen(100, 115200), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("device_config.pcsc_reader: no reader matches \"kiosk\""),
            std::string::npos);
}

TEST_F(PcscBackendTest, ReadersChosenAgainWhenTheListChanges) {
  auto b = Backend();
  ASSERT_NO_FATAL_FAILURE(Read(*b));
  FakeReader other;
  other.name = "Other reader 2";
  other.cardPresent = false;
  // A third reader, without a card, changes the list between two reads. The backend must notice
  // this at the next read while staying on the context it has.
  fake_.readers.push_back(other);
  ASSERT_NO_FATAL_FAILURE(Read(*b));
  EXPECT_EQ(fake_.Count("EstablishContext"), 1u) << "the same context";
  EXPECT_EQ(fake_.Count("Disconnect 0"), 1u) << "the module let go when the readers were chosen again";
  EXPECT_EQ(fake_.Count("Connect Desk reader SAM"), 2u);
  // The module's reader unplugged: slot 0 goes to the reader left, which holds nothing.
  fake_.readers.erase(fake_.readers.begin() + 1);
  int32_t h = b->DevOpen(100, 115200);
  ASSERT_GT(h, 0);
  EXPECT_EQ(Activate(*b, h), status::kOk);
  // Slot 0 still has a reader, now the empty one, so the reset reports a missing card and not a
  // missing device.
  EXPECT_EQ(ResetModule(*b, h), status::kNoCard);
  b->DevClose(h);
}

}  // namespace
}  // namespace pcsctest

// The command builders over the scripted fake driver: the bytes on the wire,
// the channel, what comes back, and answers that cannot be used.
#include <array>
#include <climits>
#include <functional>

#include "apdu_card.h"
#include "apdu_psam.h"
#include "apdu_read_binary.h"
#include "card_core_fixture.h"

namespace cardtests {
namespace {

using namespace cardapp;

using Out = std::array<uint8_t, 400>;

// Gives each test an output area filled with 0xEE. That byte occurs in none of the scripted
// answers, so any other value shows that a builder wrote there. Tests that run several cases have
// to refill the area themselves, since the constructor fills it once per test.
class ApduBuilders : public CardCoreFixture {
 protected:
  ApduBuilders() { out_.fill(0xEE); }
  std::string OutText(size_t count) const { return HexText(out_.data(), count); }
  bool OutUntouched() const {
    for (uint8_t b : out_)
      if (b != 0xEE) return false;
    return true;
  }
  // Larger than the longest result expected here, 302 bytes, so that a refusal comes from the rule
  // under test and not from lack of room in this area.
  Out out_;
};

const std::vector<uint8_t> kAid = Hex("A0 00 00 00 03 86 98 07 01");

// One builder call with the answer scripted for it.
struct BuilderCase {
  const char* name;
  bool psam;                              // contact slot, else contactless
  std::vector<uint8_t> answer;            // response with status word
  // Takes the output area as an argument, so the same case can run repeatedly with different
  // scripted results.
  std::function<int32_t(Out&)> call;
  std::string sent;                       // command bytes
  // Not always the number of bytes copied: GetChallenge returns 0 after copying 8 bytes, and a
  // value-only record read returns 20 after copying 18.
  int32_t result;
  // Two hex digits per byte; an empty text means that nothing may be copied.
  std::string copied;                     // what out holds afterwards
};

const std::vector<uint8_t> kData16 = Hex("0102030405060708090A0B0C0D0E0F10");
const std::vector<uint8_t> kChallenge = Hex("1122334455667788");

// The expected commands follow from the arguments. A short binary read puts 0x80 plus the low five
// bits of the identifier in the third byte, so 0x0015 and 0x12F5 both give 95, and the offset in
// the fourth. A record read shifts the file number left by three: 5 gives 28, and mode 0x04 adds 4
// to make 2C. Mode 0x10 asks for two bytes more than the value, so 16 becomes 12 in hex.
std::vector<BuilderCase> WorkedExamples() {
  // The contactless file and record builders hand back the status word with the data, so a bare
  // 9000 gives 2. GetChallenge, ExternalAuthenticate and the Psam builders strip it, so there a
  // bare 9000 leaves nothing to copy. Mode 0x10 also drops the record's tag and length: 20 bytes
  // arrive, and 16 of value plus 2 of status word are copied.
  return {
      {"SelectCityCardApplication", false, Ok("6F10"),
       [](Out& o) { return IccSelectFile(0x04, 0x00, kAid.data(), 9, o); }, "00A4040009A0000000038698070100", 4,
       "6F109000"},
      {"SelectAloneAnswers2", false, Ok(""), [](Out& o) { return IccSelectFile(4, 0, kAid.data(), 9, o); },
       "00A4040009A0000000038698070100", 2, "9000"},
      {"ReadBinary0015", false, Ok("AABB"), [](Out& o) { return IccReadBinary(0x0015, 0, 30, o); }, "00B095001E", 4,
       "AABB9000"},
      {"ReadBinary0016", false, Ok("CC"), [](Out& o) { return IccReadBinary(0x0016, 0, 65, o); }, "00B0960041", 3,
       "CC9000"},
      {"ReadBinaryIgnoresHighBitsOfTheIdentifier", false, Ok(""),
       [](Out& o) { return IccReadBinary(0x12F5, 3, 4, o); }, "00B0950304", 2, "9000"},
      {"ReadBinaryShortFormUpTo254And129", false, Ok(""), [](Out& o) { return IccReadBinary(0x0016, 254, 129, o); },
       "00B096FE81", 2, "9000"},
      {"ReadRecordValueOnly", false, Ok("0110" "0102030405060708090A0B0C0D0E0F10"),
       [](Out& o) { return IccReadRecord(5, 0x10, 1, 16, o); }, "00B2012812", 20,
       "0102030405060708090A0B0C0D0E0F109000"},
      {"ReadRecordSfi6Record8", false, Ok("0812"), [](Out& o) { return IccReadRecord(6, 0x10, 8, 18, o); },
       "00B2083014", 4, "9000"},
      {"ReadRecordWholeRecordByNumber", false, Ok("0102AABB"),
       [](Out& o) { return IccReadRecord(5, 0x04, 3, 4, o); }, "00B2032C04", 6, "0102AABB9000"},
      {"GetChallengeReturnsZero", false, Ok("1122334455667788"), [](Out& o) { return IccGetChallenge(8, o); },
       "0084000008", 0, "1122334455667788"},
      {"ExternalAuthenticate", false, Ok("77"),
       [](Out& o) { return IccExternalAuthenticate(1, 8, kChallenge.data(), o); }, "00820001081122334455667788", 1,
       "77"},
      {"PsamSelectFileSendsSevenBytes", true, Ok(""),
       [](Out& o) { return PsamSelectFile(CardCoreFixture::kPsamSlot, 0, 0, Hex("1001").data(), 2, o); },
       "00A40000021001", 0, ""},
      {"PsamSelectFileStripsTheStatusWord", true, Ok("6F02AB"),
       [](Out& o) { return PsamSelectFile(CardCoreFixture::kPsamSlot, 4, 0, Hex("DDF2").data(), 2, o); },
       "00A4040002DDF2", 3, "6F02AB"},
      {"PsamCipherInit", true, Ok(""),
       [](Out& o) { return PsamCipherInit(CardCoreFixture::kPsamSlot, 16, 0x45, 1, kData16.data(), o); },
       "801A450110" "0102030405060708090A0B0C0D0E0F10", 0, ""},
      {"PsamCipher", true, Ok("A1A2A3A4A5A6A7A8"),
       [](Out& o) { return PsamCipher(CardCoreFixture::kPsamSlot, 8, 0, 0, kChallenge.data(), o); },
       "80FA0000081122334455667788", 8, "A1A2A3A4A5A6A7A8"},
  };
}

TEST_F(ApduBuilders, SendExactlyTheirBytesOnTheirChannelAndHandBackWhatTheyShould) {
  for (const BuilderCase& c : WorkedExamples()) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left behind; without it the first recorded call below would
    // belong to an earlier case.
    ResetFake();
    out_.fill(0xEE);
    QueueAnswer(c.psam ? "Reader_CpuApdu" : "Reader_ProCpuCommand", c.answer);
    EXPECT_EQ(c.call(out_), c.result);
    const std::vector<std::string> sent = c.psam ? PsamCommandTexts() : CardCommandTexts();
    // Comparing with a list of one also proves that the builder sent a single command.
    EXPECT_EQ(sent, std::vector<std::string>{c.sent});
    EXPECT_EQ((c.psam ? CardCommands() : PsamCommands()).size(), 0u) << "nothing on the other channel";
    EXPECT_EQ(OutText(c.copied.size() / 2), c.copied);
    EXPECT_EQ(out_[c.copied.size() / 2], 0xEE) << "nothing copied beyond";

    // Read only after the checks above, and relies on the builder's command being the first call
    // since the reset.
    const FakeCall call = Calls().at(0);
    EXPECT_EQ(call.args[0], kHandle);
    if (c.psam) {
      EXPECT_EQ(call.args[1], kPsamSlot);
      EXPECT_EQ(call.args[2], static_cast<int32_t>(c.sent.size() / 2)) << "the length before the command";
    } else {
      // The length has index 2 on this channel as well, because the command takes the place that
      // the slot has in Reader_CpuApdu.
      EXPECT_EQ(call.args[2], static_cast<int32_t>(c.sent.size() / 2));
    }
  }
}

TEST_F(ApduBuilders, PassDriverFailuresThroughAndLeaveOutUntouched) {
  for (const BuilderCase& c : WorkedExamples()) {
    SCOPED_TRACE(c.name);
    // -200014 is also the code the builders use for their own refusals; coming from the driver it
    // has to pass through just as unchanged as the others.
    for (int32_t code : {-227266, -200014, -327266, -1}) {
      ResetFake();
      out_.fill(0xEE);
      // A plausible answer is scripted along with the failure, so a builder that copied before
      // looking at the result would be caught.
      Queue(c.psam ? "Reader_CpuApdu" : "Reader_ProCpuCommand", code, Ok("DEAD"));
      EXPECT_EQ(c.call(out_), code);
      EXPECT_TRUE(OutUntouched());
    }
  }
}

TEST_F(ApduBuilders, RefuseLengthsTheResponseAreaCannotHoldOrWithoutStatusWord) {
  // The driver is given no length; a length beyond the area, or one with no
  // room for a status word, cannot be trusted and nothing is copied.
  for (const BuilderCase& c : WorkedExamples()) {
    SCOPED_TRACE(c.name);
    // 0 and 1 are too short for the two bytes of a status word, and 259 is the first length beyond
    // 256 data bytes plus status word.
    for (int32_t reported : {0, 1, 259, 1000, 65535}) {
      ResetFake();
      out_.fill(0xEE);
      // The answer itself is the valid one from the table; only the reported length is wrong, so
      // the refusal can come from nothing else.
      Queue(c.psam ? "Reader_CpuApdu" : "Reader_ProCpuCommand", reported, c.answer);
      EXPECT_EQ(c.call(out_), -200014) << reported;
      EXPECT_TRUE(OutUntouched());
    }
  }
}

// The answer's size is known only once it has arrived, so these commands are sent and the refusal
// is -200014, not the -200028 given for bad arguments.
TEST_F(ApduBuilders, RefuseAResponseThatDoesNotFitTheCallersArea) {
  QueueCard(Ok("0102030405"));
  // Five data bytes and the status word make 7, one more than fits.
  std::array<uint8_t, 6> small;
  small.fill(0xEE);
  EXPECT_EQ(IccSelectFile(0, 0, Hex("3F00").data(), 2, small), -200014);
  EXPECT_EQ(HexText(small.data(), small.size()), "EEEEEEEEEEEE");

  QueuePsam(Ok("0102030405"));
  // The status word is stripped on this path, so 5 bytes would be copied, again one more than
  // fits.
  std::array<uint8_t, 4> smaller;
  smaller.fill(0xEE);
  EXPECT_EQ(PsamCipher(kPsamSlot, 8, 0, 0, kChallenge.data(), smaller), -200014);
  EXPECT_EQ(HexText(smaller.data(), smaller.size()), "EEEEEEEE");
}

// Success is reported as 0, so a caller could not tell from the result that only 7 of the 8 bytes
// had come; the builder has to refuse the answer itself.
TEST_F(ApduBuilders, ChallengeShorterThanAskedIsRefused) {
  QueueCard(Ok("11223344556677"));
  EXPECT_EQ(IccGetChallenge(8, out_), -200014);
  EXPECT_TRUE(OutUntouched());
}

TEST_F(ApduBuilders, RecordAnswerWithoutTagAndLengthIsRefused) {
  // One byte before the status word, although value-only mode must drop two, the tag and the
  // length. Subtracting them unchecked would give a negative value length.
  QueueCard(Ok("01"));
  EXPECT_EQ(IccReadRecord(5, 0x10, 1, 16, out_), -200014);
  EXPECT_TRUE(OutUntouched());
}

TEST_F(ApduBuilders, ArgumentsThatMakeNoShortCommandAreRefusedWithoutSending) {
  // Longer than the largest data length passed below, 256, so a builder that wrongly went ahead
  // would still read inside this vector.
  const std::vector<uint8_t> data(300, 0x11);
  std::array<uint8_t, 20> small;
  // Lengths must fit one byte and not be zero. A value-only record of 254 fails because tag and
  // length raise it to 256. The INT32_MAX cases require the limits to be tested before anything is
  // added, since the sum would overflow. In the chunk case the read starts at 32638, so its second
  // chunk would start at 32768, one past the largest 15-bit offset.
  const std::vector<std::function<int32_t()>> calls = {
      [&] { return IccSelectFile(4, 0, data.data(), 256, out_); },
      [&] { return PsamSelectFile(kPsamSlot, 0, 0, data.data(), -1, out_); },
      [&] { return IccExternalAuthenticate(1, 256, data.data(), out_); },
      [&] { return IccGetChallenge(0, out_); },
      [&] { return IccGetChallenge(256, out_); },
      [&] { return IccReadRecord(5, 0x10, 1, 254, out_); },
      [&] { return IccReadRecord(5, 0x00, 1, 0, out_); },
      [&] { return IccReadRecord(5, 0x10, 1, INT32_MAX, out_); },
      [&] { return IccReadBinary(0x0016, 0, 0, out_); },
      [&] { return IccReadBinary(0x0016, -1, 10, out_); },
      [&] { return IccReadBinary(0x0016, 0, 30, small); },          // out cannot hold 30 + 2
      [&] { return IccReadBinary(0x0016, 0x7FFF - 129, 140, out_); },  // a chunk beyond 15 bits
      [&] { return IccReadBinary(0x0016, INT32_MAX, 10, out_); },
      [&] { return IccReadBinary(0x0016, 0, INT32_MAX, out_); },
  };
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i](), -200028);
  }
  // Checked once for all the calls, which works because the fake is not reset inside the loop.
  EXPECT_TRUE(Calls().empty());
}

// ---- READ BINARY, long form --------------------------------------------------

TEST_F(ApduBuilders, LongReadSelectsTheFileAndReadsInChunksOf130) {
  // 300 bytes split into 130, 130 and 40. The chunks start at 0, 130 and 260, which appear in the
  // commands as 0000, 0082 and 0104.
  const std::vector<uint8_t> first = Repeat(0x01, 130), second = Repeat(0x02, 130), last = Repeat(0x03, 40);
  // Answers are used in the order queued: the selection takes this one, then each chunk takes its
  // own.
  QueueCard(Ok(""));
  QueueCard(Join({first, Hex("9000")}));
  QueueCard(Join({second, Hex("9000")}));
  QueueCard(Join({last, Hex("9000")}));
  EXPECT_EQ(IccReadBinary(0x0016, 0, 300, out_), 302);
  EXPECT_EQ(CardCommandTexts(),
            (std::vector<std::string>{"00A40000020016" "00", "00B0000082", "00B0008282", "00B0010428"}));
  // Each chunk arrives with a status word, but only the last one is kept; the others must not end
  // up between the data.
  EXPECT_EQ(OutText(302), HexText(Join({first, second, last, Hex("9000")})));
  EXPECT_EQ(out_[302], 0xEE);
}

// The short form needs an offset of at most 254 and a length of at most 129. Going past either
// limit by one makes the selection of the file the first command.
TEST_F(ApduBuilders, ShortAndLongFormBoundaries) {
  struct Case {
    int32_t offset, length;
    std::string firstCommand;
  };
  for (const Case& c : std::vector<Case>{{254, 129, "00B096FE81"},
                                         {255, 129, "00A4000002001600"},
                                         {254, 130, "00A4000002001600"},
                                         {0, 130, "00A4000002001600"}}) {
    // Packs both numbers into one label, so offset 254 with length 129 shows as 254129.
    SCOPED_TRACE(c.offset * 1000 + c.length);
    ResetFake();
    // No answer is scripted and the result is ignored, because the first command alone shows which
    // form was chosen.
    IccReadBinary(0x0016, c.offset, c.length, out_);
    // Stops the test here when nothing was sent, before the first element is read.
    ASSERT_FALSE(CardCommandTexts().empty());
    EXPECT_EQ(CardCommandTexts()[0], c.firstCommand);
  }
}

TEST_F(ApduBuilders, LongReadFromAnOffsetSendsFifteenBitOffsets) {
  QueueCard(Ok(""));
  QueueCard(Join({Repeat(0x01, 130), Hex("9000")}));
  QueueCard(Join({Repeat(0x02, 5), Hex("9000")}));
  EXPECT_EQ(IccReadBinary(0x0015, 300, 135, out_), 137);
  // Offset 300 is 012C; after 130 bytes the next chunk starts at 430, which is 01AE, and asks for
  // the remaining 5.
  EXPECT_EQ(CardCommandTexts(), (std::vector<std::string>{"00A4000002001500", "00B0012C82", "00B001AE05"}));
}

TEST_F(ApduBuilders, LongReadOfAnExactMultipleEndsWithTheLastFullChunk) {
  // No READ BINARY for zero bytes: the last full chunk's status word follows
  // the data, and the result is still length + 2.
  QueueCard(Ok(""));
  QueueCard(Join({Repeat(0x01, 130), Hex("9000")}));
  QueueCard(Join({Repeat(0x02, 130), Hex("9000")}));
  EXPECT_EQ(IccReadBinary(0x0016, 0, 260, out_), 262);
  EXPECT_EQ(CardCommandTexts(), (std::vector<std::string>{"00A4000002001600", "00B0000082", "00B0008282"}));
  EXPECT_EQ(OutText(262), HexText(Join({Repeat(0x01, 130), Repeat(0x02, 130), Hex("9000")})));
  EXPECT_EQ(out_[262], 0xEE);
}

TEST_F(ApduBuilders, LongReadStopsAtAFailingStepKeepingTheChunksRead) {
  QueueCard(Ok(""));
  QueueCard(Join({Repeat(0x01, 130), Hex("9000")}));
  Queue("Reader_ProCpuCommand", -227392);
  EXPECT_EQ(IccReadBinary(0x0016, 0, 300, out_), -227392);
  // The selection, the first chunk and the failing second chunk; the third must not be asked for.
  EXPECT_EQ(CardCommands().size(), 3u);
  EXPECT_EQ(OutText(130), HexText(Repeat(0x01, 130)));
  // The first chunk's status word must not remain after its data. A negative result therefore does
  // not mean an untouched area: complete chunks stay in it.
  EXPECT_EQ(out_[130], 0xEE);

  ResetFake();
  Queue("Reader_ProCpuCommand", -227266);
  EXPECT_EQ(IccReadBinary(0x0016, 0, 300, out_), -227266) << "a failed selection ends the read";
  EXPECT_EQ(CardCommands().size(), 1u);
}

TEST_F(ApduBuilders, LongReadRefusesAChunkShorterThanAsked) {
  // The number of the chunk that comes one byte short: 129 of 130, or 39 of the final 40. A short
  // last chunk is refused too and not taken as the end of the file.
  for (int32_t shortChunk : {1, 2}) {
    SCOPED_TRACE(shortChunk);
    ResetFake();
    out_.fill(0xEE);
    QueueCard(Ok(""));
    QueueCard(Join({Repeat(0x01, 130), Hex("9000")}));
    if (shortChunk == 1) {
      QueueCard(Join({Repeat(0x02, 129), Hex("9000")}));
    } else {
      QueueCard(Join({Repeat(0x02, 130), Hex("9000")}));
      QueueCard(Join({Repeat(0x03, 39), Hex("9000")}));
    }
    EXPECT_EQ(IccReadBinary(0x0016, 0, 300, out_), -200014);
    // 130 times the chunk number is the first byte after the complete chunks, so 130 or 260.
    EXPECT_EQ(out_[130 * shortChunk], 0xEE) << "no byte of the short chunk is kept";
  }
}

}  // namespace
}  // namespace cardtests

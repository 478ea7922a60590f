/*
 * Drives the card library through a scripted fake driver and turns the fake's call log into values
 * that tests can compare. The constructor resolves the fake's control functions, then a test
 * writes a configuration, loads the library and queues answers. Loading comes after the
 * configuration because the driver name is read from it. Calls() takes a fresh snapshot of the
 * log, and the name, entry and command queries filter that snapshot. The free functions build and
 * print the byte strings used in scripts and expectations.
 */
#include "card_library_fixture.h"

namespace cardtests {

CardLibraryFixture::CardLibraryFixture() : fake_(testsupport::LibraryFileName("fake_readerdrv")) {
  reset_ = fake_.Get<FakeDriverResetFn>("FakeDriver_Reset");
  setDefault_ = fake_.Get<FakeDriverSetDefaultFn>("FakeDriver_SetDefault");
  queue_ = fake_.Get<FakeDriverQueueFn>("FakeDriver_Queue");
  callCount_ = fake_.Get<FakeDriverCallCountFn>("FakeDriver_CallCount");
  getCall_ = fake_.Get<FakeDriverGetCallFn>("FakeDriver_GetCall");
  // Clears the fake before the test body, so no call or queued answer from earlier use is counted.
  if (reset_ != nullptr) reset_();
}

void CardLibraryFixture::WriteConfig(const std::string& dllname, const std::string& psamid,
                                     const std::string& sipsamid) {
  scratch_.WriteLocal("CardReader_QK.INI", "[dllname_config]\ndllname=" + dllname + "\n[reader_config]\npsamid=" +
                                               psamid + "\nsipsamid=" + sipsamid + "\n");
}

LoadOutcome CardLibraryFixture::LoadCardLibrary() {
  // The new library is constructed before the old one is released, so a test that loads twice must
  // reset card_ first to get a real second load.
  card_ = std::make_unique<common::CardLibrary>(testsupport::LibraryFileName("cardapp").c_str());
  if (!card_->loaded()) return LoadOutcome::Refused;
  // A disabled library answers every driver-needing export with -200100; a
  // working one refuses a missing buffer without touching the driver.
  return ReadCardInfo(nullptr) == -200100 ? LoadOutcome::Disabled : LoadOutcome::Loaded;
}

std::vector<FakeCall> CardLibraryFixture::Calls() const {
  // Sized from the count first, then filled by index, which keeps the calls in the order the
  // driver received them.
  std::vector<FakeCall> calls(callCount_());
  for (size_t i = 0; i < calls.size(); ++i) getCall_(static_cast<int32_t>(i), &calls[i]);
  return calls;
}

std::vector<std::string> CardLibraryFixture::EntryNames() const {
  std::vector<std::string> names;
  for (const FakeCall& c : Calls()) names.emplace_back(c.entry);
  return names;
}

std::vector<FakeCall> CardLibraryFixture::CallsOf(const std::string& entry) const {
  std::vector<FakeCall> out;
  for (const FakeCall& c : Calls())
    if (entry == c.entry) out.push_back(c);
  return out;
}

std::vector<uint8_t> Hex(const std::string& text) { return testsupport::HexBytes(text); }

std::vector<std::vector<uint8_t>> CardLibraryFixture::CommandsOf(const std::string& entry) const {
  std::vector<std::vector<uint8_t>> commands;
  // Only the first dataLength bytes of the record belong to the command.
  for (const FakeCall& call : CallsOf(entry)) commands.emplace_back(call.data, call.data + call.dataLength);
  return commands;
}

std::vector<std::string> CardLibraryFixture::TextsOf(const std::vector<std::vector<uint8_t>>& commands) {
  std::vector<std::string> texts;
  for (const auto& command : commands) texts.push_back(HexText(command));
  return texts;
}

// Ok("6F00") gives 6F 00 90 00, so QueueAnswer reports a result of 4.
std::vector<uint8_t> Ok(const std::string& hex) { return Join({Hex(hex), {0x90, 0x00}}); }

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<uint8_t> Repeat(uint8_t value, size_t count) { return std::vector<uint8_t>(count, value); }

std::string HexText(const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    // High half first: 0xE7 becomes "E7".
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

std::string HexText(const std::vector<uint8_t>& bytes) { return HexText(bytes.data(), bytes.size()); }

}  // namespace cardtests

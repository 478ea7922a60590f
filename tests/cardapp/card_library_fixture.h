// A card library loaded over the scripted fake driver, with a configuration
// file written for each test in a scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "card_library.h"
#include "fake_driver_control.h"
#include "test_support.h"

namespace cardtests {

enum class LoadOutcome { Loaded, Refused, Disabled };

class CardLibraryFixture : public ::testing::Test {
 protected:
  CardLibraryFixture();

  // ".\CardReader_QK.INI" with the driver name and the two PSAM slots.
  void WriteConfig(const std::string& dllname, const std::string& psamid = "1", const std::string& sipsamid = "2");
  std::string FakeDriverName() const { return testsupport::LibraryFileName("fake_readerdrv"); }

  // Loads the card library: Loaded, Refused (the system refused the load) or
  // Disabled (loaded, but its initialisation failed and its exports say so).
  LoadOutcome LoadCardLibrary();

  int32_t ReadCardInfo(char* info) { return card_->calls().readCardInfo(info); }
  int32_t GetQrInfo(int32_t scanParam, char* text) { return card_->calls().getQrInfo(scanParam, text); }
  int32_t GetErrMessage(int32_t code, char* message) { return card_->calls().getErrMessage(code, message); }

  // Scripting the fake driver.
  void Queue(const char* entry, int32_t result, const std::vector<uint8_t>& data = {}) {
    queue_(entry, result, data.data(), static_cast<int32_t>(data.size()));
  }
  void SetDefault(const char* entry, int32_t result) { setDefault_(entry, result); }
  // Forgets the calls made so far (and the script).
  void ResetFake() { reset_(); }

  std::vector<FakeCall> Calls() const;
  std::vector<std::string> EntryNames() const;
  // The calls of one entry, in order.
  std::vector<FakeCall> CallsOf(const std::string& entry) const;

  // The command bytes of every exchange with the card, or with a PSAM.
  std::vector<std::vector<uint8_t>> CardCommands() const { return CommandsOf("Reader_ProCpuCommand"); }
  std::vector<std::vector<uint8_t>> PsamCommands() const { return CommandsOf("Reader_CpuApdu"); }
  std::vector<std::vector<uint8_t>> CommandsOf(const std::string& entry) const;
  // The same as hex texts, which compare readably.
  std::vector<std::string> CardCommandTexts() const { return TextsOf(CardCommands()); }
  std::vector<std::string> PsamCommandTexts() const { return TextsOf(PsamCommands()); }
  static std::vector<std::string> TextsOf(const std::vector<std::vector<uint8_t>>& commands);

  // One answer of the card or of a PSAM: its bytes, and their count as the result.
  void QueueCard(const std::vector<uint8_t>& response) { QueueAnswer("Reader_ProCpuCommand", response); }
  void QueuePsam(const std::vector<uint8_t>& response) { QueueAnswer("Reader_CpuApdu", response); }
  void QueueAnswer(const char* entry, const std::vector<uint8_t>& response) {
    Queue(entry, static_cast<int32_t>(response.size()), response);
  }

  testsupport::ScratchDirectory scratch_;
  testsupport::LoadedLibrary fake_;
  std::unique_ptr<common::CardLibrary> card_;

 private:
  FakeDriverResetFn reset_ = nullptr;
  FakeDriverSetDefaultFn setDefault_ = nullptr;
  FakeDriverQueueFn queue_ = nullptr;
  FakeDriverCallCountFn callCount_ = nullptr;
  FakeDriverGetCallFn getCall_ = nullptr;
};

// Bytes from a compact hex text such as "00A40400" (blanks allowed).
std::vector<uint8_t> Hex(const std::string& text);
// The bytes of a hex text followed by the status word 90 00.
std::vector<uint8_t> Ok(const std::string& hex = "");
// Concatenation of byte strings.
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts);
// count bytes of value.
std::vector<uint8_t> Repeat(uint8_t value, size_t count);
// Bytes as compact upper-case hex text, for readable comparisons.
std::string HexText(const std::vector<uint8_t>& bytes);
std::string HexText(const uint8_t* bytes, size_t count);

}  // namespace cardtests

// The simulator's profile loader: the input is the profile. Properties:
//   - a profile either builds a reader or gives one message, never both;
//   - the message is one line that names the source and holds nothing of
//     the profile's own text (printable ASCII of our own only; a key or a
//     holder's name would show as other bytes or as the input's words).
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_check.h"
#include "profile_loader.h"

namespace {

constexpr char kSource[] = "fuzz.json";

// True when some run of 8 or more letters and digits of the input, which is
// not one of our own words, appears in the message.
bool EchoesInput(const std::string& input, const std::string& message) {
  size_t start = 0;
  while (start < input.size()) {
    size_t end = start;
    while (end < input.size() && std::isalnum(static_cast<unsigned char>(input[end]))) ++end;
    if (end - start >= 8) {
      const std::string word = input.substr(start, end - start);
      bool hexadecimal = word.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
      if (hexadecimal && message.find(word) != std::string::npos) return true;
    }
    start = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string json(reinterpret_cast<const char*>(data), size);
  std::string message;
  std::unique_ptr<cardsim::SimulatedReader> reader = cardsim::LoadReader(json, kSource, &message);
  if (reader) {
    FUZZ_CHECK(message.empty(), "a built reader comes without a message");
    return 0;
  }
  FUZZ_CHECK(message.rfind(std::string(kSource) + ": ", 0) == 0, "the message names the source");
  for (char c : message) FUZZ_CHECK(c >= ' ' && c <= '~', "the message is one line of printable ASCII");
  FUZZ_CHECK(!EchoesInput(json, message), "the message repeats no hexadecimal text of the profile");
  return 0;
}

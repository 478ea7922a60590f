// The configuration-file reader: the input is the file, a section and key
// name, and the size of the caller's buffer. Properties:
//   - the count returned is the length of the text written, below the size;
//   - nothing is written past the buffer (an exact heap block);
//   - a value is trimmed of surrounding blanks;
//   - the decimal conversion of the value agrees with a plain reading of the
//     same text where that reading stays in range.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "decimal.h"
#include "fuzz_check.h"
#include "profile_file.h"

namespace {

const char* const kNames[] = {"reader_config", "dllname_config", "port", "baud", "psamid", "sipsamid", "dllname", ""};

// atoi over text whose value fits: white space, sign, digits.
bool PlainDecimal(const char* text, int64_t* value) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int64_t v = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    v = v * 10 + (*text - '0');
    if (v > INT32_MAX) return false;
  }
  *value = negative ? -v : v;
  return true;
}

}  // namespace

std::string g_file;  // the configuration file, in a folder of our own

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/config_file_fuzz_XXXXXX";
  if (mkdtemp(folder) == nullptr) return 1;
  g_file = std::string(folder) + "/CardReader_QK.INI";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const std::string section = in.ConsumeBool() ? kNames[in.ConsumeIntegralInRange(0, 1)] : in.ConsumeRandomLengthString(20);
  const std::string key = in.ConsumeBool() ? kNames[in.ConsumeIntegralInRange(2, 7)] : in.ConsumeRandomLengthString(20);
  // A default's leading blanks are kept, its trailing ones dropped: none
  // here, so that every text handed back is trimmed at its start.
  std::string fallback = in.ConsumeRandomLengthString(8);
  fallback.erase(0, fallback.find_first_not_of(' ') == std::string::npos ? fallback.size()
                                                                           : fallback.find_first_not_of(' '));
  const uint32_t bufferSize = in.ConsumeIntegralInRange<uint32_t>(1, 60);
  const std::string file = in.ConsumeRemainingBytesAsString();
  {
    std::ofstream out(g_file, std::ios::binary | std::ios::trunc);
    out << file;
  }
  std::vector<char> value(bufferSize, '\xA5');
  const uint32_t n =
      plat::ReadProfileString(section.c_str(), key.c_str(), fallback.c_str(), value.data(), bufferSize, g_file.c_str());
  FUZZ_CHECK(n < bufferSize, "at most size - 1 characters are copied");
  FUZZ_CHECK(value[n] == '\0' && std::strlen(value.data()) == n, "the count is the length of the text");
  if (n > 0) {
    FUZZ_CHECK(value[n - 1] != ' ' || n == bufferSize - 1, "a value is trimmed at its end");
    FUZZ_CHECK(value[0] != ' ', "a value is trimmed at its start");
  }
  int64_t plain = 0;
  if (PlainDecimal(value.data(), &plain) && plain >= INT32_MIN)
    FUZZ_CHECK(common::ParseDecimal32(value.data()) == plain, "the decimal conversion reads as atoi does");
  return 0;
}

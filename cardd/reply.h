// What an endpoint answers: an HTTP status and a JSON body in UTF-8, and, when
// the card library was called, its result code for the request log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cardd {

struct Reply {
  int status = 200;
  std::string json;
  std::optional<int32_t> cardCode;
};

// {"error": word, "message": text}, for every failure of the service itself.
Reply ErrorReply(int status, std::string_view word, std::string_view message);

}  // namespace cardd

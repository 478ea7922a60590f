/*
 * Builds the JSON body of an error, replacing bytes that are not valid UTF-8, on which dump would
 * otherwise throw.
 */
#include "reply.h"

#include <nlohmann/json.hpp>

#include "answer_names.h"

namespace cardd {

Reply ErrorReply(int status, std::string_view word, std::string_view message) {
  Reply reply;
  reply.status = status;
  reply.json = nlohmann::ordered_json{{common::answer::kError, word}, {common::answer::kMessage, message}}.dump(
      -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return reply;
}

}  // namespace cardd

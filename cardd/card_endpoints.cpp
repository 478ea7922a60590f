/*
 * Turns the card library's calls into JSON replies. A read takes the gate, lets the library fill a
 * local buffer and releases the gate; only then does it check the code, convert GBK to UTF-8 and
 * build the JSON, so this work does not hold up the next read. A nonzero code goes through
 * Failure, which answers with the library's message for it.
 */
#include "card_endpoints.h"

#include <nlohmann/json.hpp>

#include "answer_names.h"
#include "holder_line.h"
#include "text.h"

namespace cardd {
namespace {

using Json = nlohmann::ordered_json;
namespace answer = common::answer;

// The replace handler substitutes invalid UTF-8, where the default one would throw.
std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

Reply Answer(const Json& json, std::optional<int32_t> code) {
  Reply reply;
  reply.json = Dump(json);
  reply.cardCode = code;
  return reply;
}

Reply Busy() {
  Reply reply = ErrorReply(503, "busy", "the card reader is busy with another request; try again");
  reply.retryLater = true;
  return reply;
}

// A card whose texts are not GBK is answered as a fault of the card, not
// passed on as bytes that the browser would misread.
Reply BadCardText(int32_t code) {
  Reply reply = ErrorReply(502, "bad_card_text", "the card's answer is not valid GBK text");
  reply.cardCode = code;
  return reply;
}

// A line that does not split into the six fields is the library's fault:
// refused, never answered with shifted fields.
Reply BadHolderLine(int32_t code) {
  Reply reply = ErrorReply(502, common::kBadHolderLine, common::kBadHolderLineMessage);
  reply.cardCode = code;
  return reply;
}

}  // namespace

Reply ErrorReply(int status, std::string_view word, std::string_view message) {
  Reply reply;
  reply.status = status;
  reply.json = Dump(Json{{answer::kError, word}, {answer::kMessage, message}});
  return reply;
}

// Message leaves cardCode empty, since looking up a text reads no card; here the code came from a
// read, so it is added.
Reply CardEndpoints::Failure(int32_t code) const {
  Reply reply = Message(code);
  reply.cardCode = code;
  return reply;
}

Reply CardEndpoints::ReadCard() {
  char line[kHolderLineSize] = {};
  int32_t code = 0;
  {
    // Waits at most busyWait_; without the lock the library is not called.
    std::unique_lock<std::timed_mutex> lock(gate_, busyWait_);
    if (!lock.owns_lock()) return Busy();
    code = calls_.readCardInfo(line);
  }
  // Ends the text inside the buffer even if all 500 bytes were filled.
  line[sizeof line - 1] = '\0';
  if (code != 0) return Failure(code);

  common::HolderFields fields;
  if (!common::SplitHolderLine(line, &fields)) return BadHolderLine(code);
  Json json = {{answer::kCode, code}};
  for (size_t i = 0; i < common::kHolderFieldCount; ++i) {
    std::string utf8;
    // One field that can't be converted refuses the whole answer, so no partial holder is sent.
    if (!plat::GbkToUtf8(fields[i], &utf8)) return BadCardText(code);
    json[common::kHolderFields[i].name] = utf8;
  }
  return Answer(json, code);
}

Reply CardEndpoints::ReadQrCode(int32_t scanParam) {
  char text[kQrTextSize] = {};
  int32_t code = 0;
  {
    std::unique_lock<std::timed_mutex> lock(gate_, busyWait_);
    if (!lock.owns_lock()) return Busy();
    code = calls_.getQrInfo(scanParam, text);
  }
  text[sizeof text - 1] = '\0';
  if (code != 0) return Failure(code);
  std::string utf8;
  if (!plat::GbkToUtf8(text, &utf8)) return BadCardText(code);
  return Answer(Json{{answer::kCode, code}, {answer::kQrText, utf8}}, code);
}

Reply CardEndpoints::Message(int32_t code) const {
  char message[kMessageSize] = {};
  calls_.getErrMessage(code, message);
  message[sizeof message - 1] = '\0';
  std::string utf8;
  // A message that can't be converted becomes an empty text; the code still reaches the client.
  if (!plat::GbkToUtf8(message, &utf8)) utf8.clear();
  return Answer(Json{{answer::kCode, code}, {answer::kMessage, utf8}}, std::nullopt);
}

Reply CardEndpoints::Health() const { return Answer(Json{{"status", "ok"}, {"version", CARDD_VERSION}}, std::nullopt); }

}  // namespace cardd

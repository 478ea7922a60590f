#include "card_answers.h"

#include <nlohmann/json.hpp>

#include "answer_names.h"
#include "cardapp.h"
#include "holder_line.h"
#include "text.h"

namespace cardd {
namespace {

using Json = nlohmann::ordered_json;
namespace answer = common::answer;

std::string Dump(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace); }

Reply Answer(const Json& json, std::optional<int32_t> code) {
  Reply reply;
  reply.json = Dump(json);
  reply.cardCode = code;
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

Reply CardAnswers::Failure(int32_t code) const {
  Reply reply = Message(code);
  reply.cardCode = code;
  return reply;
}

Reply CardAnswers::Card(const CardOutcome& outcome) const {
  if (outcome.code != 0) return Failure(outcome.code);
  common::HolderFields fields;
  if (!common::SplitHolderLine(outcome.Text(), &fields)) return BadHolderLine(outcome.code);
  Json json = {{answer::kCode, outcome.code}};
  for (size_t i = 0; i < common::kHolderFieldCount; ++i) {
    std::string utf8;
    if (!plat::GbkToUtf8(fields[i], &utf8)) return BadCardText(outcome.code);
    json[common::kHolderFields[i].name] = utf8;
  }
  return Answer(json, outcome.code);
}

Reply CardAnswers::QrCode(const CardOutcome& outcome) const {
  if (outcome.code != 0) return Failure(outcome.code);
  std::string utf8;
  if (!plat::GbkToUtf8(outcome.Text(), &utf8)) return BadCardText(outcome.code);
  return Answer(Json{{answer::kCode, outcome.code}, {answer::kQrText, utf8}}, outcome.code);
}

Reply CardAnswers::Message(int32_t code) const {
  char message[common::kCardMessageAreaSize] = {};
  calls_.getErrMessage(code, message);
  message[sizeof message - 1] = '\0';
  std::string utf8;
  if (!plat::GbkToUtf8(message, &utf8)) utf8.clear();
  return Answer(Json{{answer::kCode, code}, {answer::kMessage, utf8}}, std::nullopt);
}

Reply CardAnswers::Health() const { return Answer(Json{{"status", "ok"}, {"version", CARDD_VERSION}}, std::nullopt); }

}  // namespace cardd

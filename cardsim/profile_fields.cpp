/*
 * Reads typed values out of one JSON object and throws a FieldError with the field's path when one
 * does not suit. The typed readers fetch through At, check the JSON type and limits, and return a
 * copy; Object and Objects go one level deeper with a longer path. The JSON itself is only pointed
 * to, so the parsed document must outlive each ProfileFields made from it.
 */
#include "profile_fields.h"

#include <nlohmann/json.hpp>

#include "hex.h"
#include "text.h"

namespace cardsim {

ProfileFields::ProfileFields(const nlohmann::json& object, std::string path)
    : object_(&object), path_(std::move(path)) {
  if (!object.is_object()) throw FieldError{path_.empty() ? "(top level)" : path_, "must be an object"};
}

// With path card.city the key holder gives card.city.holder; at the top level, where the path is
// empty, it gives holder without a leading dot.
std::string ProfileFields::PathOf(const char* key) const { return path_.empty() ? key : path_ + "." + key; }

void ProfileFields::Fail(const char* key, const std::string& problem) const { throw FieldError{PathOf(key), problem}; }

bool ProfileFields::Has(const char* key) const {
  auto it = object_->find(key);
  // A JSON null counts as absent, here and in At: a required field is then missing, and an
  // optional one takes its fallback.
  return it != object_->end() && !it->is_null();
}

const nlohmann::json& ProfileFields::At(const char* key) const {
  auto it = object_->find(key);
  if (it == object_->end() || it->is_null()) Fail(key, "missing");
  return *it;
}

void ProfileFields::AllowOnly(std::initializer_list<const char*> keys) const {
  for (auto it = object_->begin(); it != object_->end(); ++it) {
    bool known = false;
    for (const char* k : keys) known = known || it.key() == k;
    if (!known) throw FieldError{PathOf(it.key().c_str()), "unknown field"};
  }
}

ProfileFields ProfileFields::Object(const char* key) const {
  const nlohmann::json& value = At(key);
  if (!value.is_object()) Fail(key, "must be an object");
  return ProfileFields(value, PathOf(key));
}

std::vector<ProfileFields> ProfileFields::Objects(const char* key) const {
  std::vector<ProfileFields> out;
  if (!Has(key)) return out;
  const nlohmann::json& value = At(key);
  if (!value.is_array()) Fail(key, "must be an array");
  for (size_t i = 0; i < value.size(); ++i) {
    // Indexes count from zero, so a complaint about the first master key names master_keys[0].
    std::string path = PathOf(key) + "[" + std::to_string(i) + "]";
    if (!value[i].is_object()) throw FieldError{path, "must be an object"};
    out.emplace_back(value[i], path);
  }
  return out;
}

std::string ProfileFields::Utf8(const char* key) const {
  const nlohmann::json& value = At(key);
  if (!value.is_string()) Fail(key, "must be a text");
  return value.get<std::string>();
}

std::string ProfileFields::Gbk(const char* key, size_t maxBytes) const {
  std::string gbk;
  if (!plat::Utf8ToGbk(Utf8(key), &gbk)) Fail(key, "not representable in GBK");
  // Measured after conversion, because the limit is in GBK bytes: a common Chinese character takes
  // three bytes in UTF-8 but two here.
  if (gbk.size() > maxBytes)
    Fail(key, std::to_string(gbk.size()) + " bytes in GBK, at most " + std::to_string(maxBytes) + " fit");
  return gbk;
}

std::optional<std::string> ProfileFields::OptionalGbk(const char* key, size_t maxBytes) const {
  if (!Has(key)) return std::nullopt;
  return Gbk(key, maxBytes);
}

std::vector<uint8_t> ProfileFields::Hex(const char* key, size_t minBytes, size_t maxBytes) const {
  std::string text = Utf8(key);
  std::vector<uint8_t> bytes;
  // Holds the first digit of a byte until its partner arrives; -1 means none is waiting. Blanks
  // are skipped wherever they stand, so "75 90" and "7 590" both give the bytes 75 90.
  int high = -1;
  for (char c : text) {
    if (c == ' ') continue;
    int nibble = common::HexDigitValue(c);
    if (nibble < 0) Fail(key, "not hexadecimal");
    if (high < 0) {
      high = nibble;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | nibble));
      high = -1;
    }
  }
  // Without this check the last digit of "75 9" would be dropped in silence.
  if (high >= 0) Fail(key, "odd number of hexadecimal digits");
  if (bytes.size() < minBytes || bytes.size() > maxBytes) {
    std::string wanted =
        minBytes == maxBytes ? std::to_string(minBytes) : std::to_string(minBytes) + " to " + std::to_string(maxBytes);
    Fail(key, std::to_string(bytes.size()) + " bytes, must be " + wanted);
  }
  return bytes;
}

int ProfileFields::Integer(const char* key, int minimum, int maximum) const {
  const nlohmann::json& value = At(key);
  if (!value.is_number_integer()) Fail(key, "must be a whole number");
  // Compared as long long before narrowing, so 4294967396 fails the range check instead of turning
  // into 100.
  long long n = value.get<long long>();
  if (n < minimum || n > maximum)
    Fail(key, "must lie between " + std::to_string(minimum) + " and " + std::to_string(maximum));
  return static_cast<int>(n);
}

int ProfileFields::Integer(const char* key, int minimum, int maximum, int fallback) const {
  // The fallback is not held to the range, so a caller can pass a value that a written field may
  // not have, such as -1 with a minimum of 0.
  return Has(key) ? Integer(key, minimum, maximum) : fallback;
}

bool ProfileFields::Boolean(const char* key, bool fallback) const {
  if (!Has(key)) return fallback;
  const nlohmann::json& value = At(key);
  if (!value.is_boolean()) Fail(key, "must be true or false");
  return value.get<bool>();
}

std::string ProfileFields::Choice(const char* key, std::initializer_list<const char*> words) const {
  std::string value = Utf8(key);
  std::string list;
  for (const char* w : words) {
    if (value == w) return value;
    list += list.empty() ? w : std::string(", ") + w;
  }
  // Fail does not return, which is why no value follows. The complaint lists the allowed words and
  // leaves out the one that was written.
  Fail(key, "must be one of " + list);
}

}  // namespace cardsim

// Typed reading of one JSON object of a profile, with the field's path in
// every complaint ("card.city.holder.name: not representable in GBK"). A
// complaint never carries a value or a name that the profile wrote, so that no
// key or PIN is shown, even one pasted where a field name belongs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace cardsim {

// Thrown inside the loader only; LoadProfile turns it into a message.
struct FieldError {
  std::string field;
  std::string problem;
};

class ProfileFields {
 public:
  ProfileFields(const nlohmann::ordered_json& object, std::string path);

  const std::string& path() const { return path_; }
  bool Has(const char* key) const;
  // Refuses a key that is not in the list (a misspelt key would otherwise be ignored).
  void AllowOnly(std::initializer_list<const char*> keys) const;

  ProfileFields Object(const char* key) const;
  // An array of objects; absent gives none.
  std::vector<ProfileFields> Objects(const char* key) const;

  std::string Utf8(const char* key) const;
  // The text in GBK, at most maxBytes bytes.
  std::string Gbk(const char* key, size_t maxBytes) const;
  std::optional<std::string> OptionalGbk(const char* key, size_t maxBytes) const;
  // Hexadecimal text (blanks allowed between digits) of minBytes to maxBytes bytes.
  std::vector<uint8_t> Hex(const char* key, size_t minBytes, size_t maxBytes) const;
  template <size_t N>
  std::array<uint8_t, N> HexArray(const char* key) const {
    std::vector<uint8_t> bytes = Hex(key, N, N);
    std::array<uint8_t, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = bytes[i];
    return out;
  }
  int Integer(const char* key, int minimum, int maximum) const;
  int Integer(const char* key, int minimum, int maximum, int fallback) const;
  bool Boolean(const char* key, bool fallback) const;
  // One of the given words.
  std::string Choice(const char* key, std::initializer_list<const char*> words) const;

  [[noreturn]] void Fail(const char* key, const std::string& problem) const;

 private:
  const nlohmann::ordered_json& At(const char* key) const;
  std::string PathOf(const char* key) const;

  const nlohmann::ordered_json* object_;
  std::string path_;
};

}  // namespace cardsim

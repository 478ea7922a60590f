#include "split_field.h"

#include "holder_line.h"

namespace cardtest {
namespace {

// Leftmost occurrence of the separator at or after from that starts on a
// character boundary; from must itself be a boundary.
std::string_view::size_type FindSeparator(std::string_view text, std::string_view separator,
                                          std::string_view::size_type from) {
  for (auto pos = from; pos < text.size();) {
    if (text.compare(pos, separator.size(), separator) == 0) return pos;
    pos += common::IsGbkLeadByte(text[pos]) && pos + 1 < text.size() ? 2 : 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::string SplitField(std::string_view text, std::string_view separator, int index) {
  // A text coming from a C buffer ends at its first zero byte.
  text = text.substr(0, text.find('\0'));
  if (text.empty() || index < 1 || separator.empty()) return {};

  std::string_view::size_type fieldStart = 0;
  std::string_view::size_type fieldEnd = std::string_view::npos;
  int fieldsBegun = 1;
  for (int i = 0; i < index; ++i) {
    const auto found = FindSeparator(text, separator, fieldStart);
    if (found == std::string_view::npos) {
      fieldEnd = std::string_view::npos;
      break;
    }
    fieldEnd = found;
    ++fieldsBegun;
    if (i + 1 < index) fieldStart = found + separator.size();
  }
  if (fieldsBegun < index) return {};
  return std::string(text.substr(fieldStart, fieldEnd == std::string_view::npos ? text.npos : fieldEnd - fieldStart));
}

}  // namespace cardtest

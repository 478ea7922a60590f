// How cardread prints what it read: labelled lines for people, or one JSON
// object for scripts. Every text is UTF-8; the library's texts are GBK.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cardread {

// The GBK text as UTF-8. A byte that is not valid GBK becomes U+FFFD, so the
// output is always valid UTF-8.
std::string Utf8FromGbk(const char* gbk);

// The six fields of a holder line "a|b|c|d|e|f|" (GBK). A line that does not
// split into them is refused instead (false).
bool PrintHolder(std::string_view line, bool json);
void PrintQrText(const char* text, bool json);
// A failure, or the message that --message asked for (GBK message).
void PrintFailure(int32_t code, const char* message, bool json);
void PrintMessage(int32_t code, const char* message, bool json);
// A failure with no result code to give: {"error": word, "message": ...} or
// the failure line.
void PrintRefusal(const char* word, const char* utf8Message, bool json);

// A JSON string literal of a UTF-8 text, quotes included.
std::string JsonString(const std::string& utf8);

}  // namespace cardread

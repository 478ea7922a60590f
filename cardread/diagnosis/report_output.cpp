/*
 * Turns a finished report into lines for people or a single JSON document for tools. Both walk the
 * links in report order, convert the found and advice texts to UTF-8 where needed, and close with
 * the first link whose verdict is a fault. Warnings and skipped links are shown but never named as
 * the broken one. Nothing here changes the report.
 */
#include "report_output.h"

#include "output.h"

namespace cardread::diagnosis {
namespace {

// Text that fills the column still gets one space, so columns never run together: width 9 turns
// "ok" into "ok" and seven spaces. The width counts bytes.
std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

bool IsUtf8(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length of the sequence: 0xE4 >> 4 is 0xE, so three bytes. A
    // continuation byte in lead position, such as 0xB0, matches no case and gives 0.
    const size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // Checked before the inner loop, which could otherwise read beyond the end of a cut-off
    // sequence.
    if (length == 0 || i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

// Paths and reader names come in the system's narrow code page: UTF-8 on
// Linux, GBK (936) on a Chinese Windows, whose texts are hardly ever valid
// UTF-8.
std::string AsUtf8(const std::string& text) { return IsUtf8(text) ? text : Utf8FromGbk(text.c_str()); }

// The pointer leads into the report passed in and is valid only as long as that report is.
const LinkReport* FirstFault(const Report& report) {
  for (const LinkReport& r : report)
    if (r.verdict == Verdict::kFault) return &r;
  return nullptr;
}

}  // namespace

std::string ReportText(const Report& report) {
  std::string text;
  for (const LinkReport& r : report) {
    text += Padded(InfoOf(r.link).title, 20) + Padded(VerdictWord(r.verdict), 9) + AsUtf8(r.found);
    if (!r.advice.empty()) text += ". To do: " + AsUtf8(r.advice);
    text += "\n";
  }
  const LinkReport* fault = FirstFault(report);
  text += fault == nullptr ? "No link is broken.\n"
                           : std::string("The broken link: ") + InfoOf(fault->link).title + " (exit status " +
                                 std::to_string(InfoOf(fault->link).exitStatus) + ").\n";
  return text;
}

std::string ReportJson(const Report& report) {
  std::string json = "{\"links\":[";
  for (size_t i = 0; i < report.size(); ++i) {
    const LinkReport& r = report[i];
    json += std::string(i == 0 ? "" : ",") + "{\"link\":" + JsonString(InfoOf(r.link).id) +
            ",\"status\":" + JsonString(VerdictWord(r.verdict)) + ",\"found\":" + JsonString(AsUtf8(r.found));
    // The key is left out when there is no advice, so readers of the JSON must treat it as
    // optional.
    if (!r.advice.empty()) json += ",\"advice\":" + JsonString(AsUtf8(r.advice));
    json += "}";
  }
  const LinkReport* fault = FirstFault(report);
  json += "],\"fault\":" + (fault == nullptr ? std::string("null") : JsonString(InfoOf(fault->link).id)) +
          ",\"exit_status\":" + std::to_string(ExitStatusOf(report)) + "}\n";
  return json;
}

}  // namespace cardread::diagnosis

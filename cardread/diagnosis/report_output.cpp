#include "report_output.h"

#include "output.h"

namespace cardread::diagnosis {
namespace {

std::string Padded(const std::string& text, size_t width) {
  return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

const LinkReport* FirstFault(const Report& report) {
  for (const LinkReport& r : report)
    if (r.verdict == Verdict::kFault) return &r;
  return nullptr;
}

}  // namespace

std::string ReportText(const Report& report) {
  std::string text;
  for (const LinkReport& r : report) {
    text += Padded(InfoOf(r.link).title, 20) + Padded(VerdictWord(r.verdict), 9) + r.found;
    if (!r.advice.empty()) text += ". To do: " + r.advice;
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
            ",\"status\":" + JsonString(VerdictWord(r.verdict)) + ",\"found\":" + JsonString(r.found);
    if (!r.advice.empty()) json += ",\"advice\":" + JsonString(r.advice);
    json += "}";
  }
  const LinkReport* fault = FirstFault(report);
  json += "],\"fault\":" + (fault == nullptr ? std::string("null") : JsonString(InfoOf(fault->link).id)) +
          ",\"exit_status\":" + std::to_string(ExitStatusOf(report)) + "}\n";
  return json;
}

}  // namespace cardread::diagnosis

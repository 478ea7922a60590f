#include "link_report.h"

namespace cardread::diagnosis {

const LinkInfo& InfoOf(Link link) {
  for (const LinkInfo& info : kLinks)
    if (info.link == link) return info;
  return kLinks[0];
}

const char* VerdictWord(Verdict verdict) {
  switch (verdict) {
    case Verdict::kOk: return "ok";
    case Verdict::kWarning: return "warning";
    case Verdict::kFault: return "fault";
    default: return "skipped";
  }
}

int ExitStatusOf(const Report& report) {
  for (const LinkReport& r : report)
    if (r.verdict == Verdict::kFault) return InfoOf(r.link).exitStatus;
  return 0;
}

}  // namespace cardread::diagnosis

#include "chain.h"

namespace cardread::diagnosis {
namespace {

bool Broken(const Report& report) {
  for (const LinkReport& r : report)
    if (r.verdict == Verdict::kFault) return true;
  return false;
}

LinkReport Skipped(Link link, const std::string& why) { return {link, Verdict::kSkipped, why, ""}; }

}  // namespace

Report Diagnose() {
  Report report;
  Chain chain;
  const std::string after = "not checked: a link before it is broken";
  report.push_back(CheckConfiguration(&chain));
  report.push_back(Broken(report) ? Skipped(Link::kDriver, after) : CheckDriver(&chain));
  report.push_back(Broken(report) ? Skipped(Link::kDevice, after) : CheckDevice(&chain));
  const std::initializer_list<Link> pcscLinks = {Link::kPcscService, Link::kReaders, Link::kCard, Link::kPsamSlots};
  if (Broken(report)) {
    for (Link link : pcscLinks) report.push_back(Skipped(link, after));
  } else if (chain.selection.kind == device::BackendKind::Pcsc) {
    CheckPcsc(chain, &report);
  } else {
    for (Link link : pcscLinks) report.push_back(Skipped(link, "not used: the backend is not pcsc"));
  }
  report.push_back(Broken(report) ? Skipped(Link::kCardRead, after) : CheckCardRead());
  report.push_back(CheckCardService());
  return report;
}

}  // namespace cardread::diagnosis

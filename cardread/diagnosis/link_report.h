// One link of the chain that a card read goes through, as the diagnosis
// found it: what it found there, the verdict, and what to do about it.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace cardread::diagnosis {

// The links in the order a read goes through them; each has the exit status
// that --diagnose gives when it is the first link that faults.
enum class Link {
  kConfiguration,
  kDriver,
  kDevice,
  kPcscService,
  kReaders,
  kCard,
  kPsamSlots,
  kCardRead,
  kCardService,
};

struct LinkInfo {
  Link link;
  const char* id;     // for --json and scripts
  const char* title;  // for people
  int exitStatus;
};

constexpr LinkInfo kLinks[] = {
    {Link::kConfiguration, "configuration", "configuration file", 10},
    {Link::kDriver, "driver", "reader driver", 11},
    {Link::kDevice, "device", "device libraries", 12},
    {Link::kPcscService, "pcsc_service", "PC/SC service", 13},
    {Link::kReaders, "readers", "PC/SC readers", 14},
    {Link::kCard, "card", "card in the field", 15},
    {Link::kPsamSlots, "psam_slots", "PSAM slots", 16},
    {Link::kCardRead, "card_read", "card read", 17},
    {Link::kCardService, "card_service", "card service", 18},
};

const LinkInfo& InfoOf(Link link);

enum class Verdict {
  kOk,
  kWarning,  // works, but something is likely not what was meant
  kFault,    // the chain is broken here
  kSkipped,  // not checked: a link before it is broken
};

const char* VerdictWord(Verdict verdict);

struct LinkReport {
  LinkReport(Link link, Verdict verdict = Verdict::kOk, std::string found = "", std::string advice = "")
      : link(link), verdict(verdict), found(std::move(found)), advice(std::move(advice)) {}

  Link link;
  Verdict verdict;
  std::string found;   // what the link holds: paths, names, versions, counts
  std::string advice;  // for a warning or a fault: one sentence of what to do
};

using Report = std::vector<LinkReport>;

// 0 when no link faults, else the first faulting link's exit status.
int ExitStatusOf(const Report& report);

}  // namespace cardread::diagnosis

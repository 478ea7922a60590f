// The diagnosis as people read it (one line per link) or as support tooling
// reads it (one JSON document), both UTF-8.
#pragma once

#include <string>

#include "link_report.h"

namespace cardread::diagnosis {

std::string ReportText(const Report& report);
std::string ReportJson(const Report& report);

}  // namespace cardread::diagnosis

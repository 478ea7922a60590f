/*
 * Cuts the line in one pass into views of the caller's text, which must outlive them.
 */
#include "holder_line.h"

namespace common {

bool SplitHolderLine(std::string_view line, HolderFields* fields) {
  size_t count = 0;
  size_t start = 0;
  size_t i = 0;
  while (i < line.size()) {
    if (IsGbkLeadByte(line[i])) {
      i += 2;
      continue;
    }
    if (line[i] == kHolderSeparator) {
      if (count == kHolderFieldCount) return false;
      (*fields)[count++] = line.substr(start, i - start);
      start = i + 1;
    }
    ++i;
  }
  // Text after the sixth separator leaves start short of the end.
  return count == kHolderFieldCount && start == line.size();
}

}  // namespace common

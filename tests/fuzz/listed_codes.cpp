#include "listed_codes.h"

namespace fuzzing {
namespace {

struct Range {
  int32_t highest;  // the range runs downwards, both ends included
  int32_t lowest;
};

// The named catalogue (with -200058, the PIN pad's main-key code, which has
// no text of its own but is returned all the same).
constexpr Range kNamed[] = {
    {-200001, -200031}, {-200033, -200045}, {-200050, -200054}, {-200058, -200058}, {-200059, -200075},
    {-200088, -200091}, {-200096, -200096}, {-200098, -200104}, {-200106, -200107}, {-200200, -200215},
};

constexpr Range kSecurityModule = {-200216, -209997};
constexpr Range kContactlessStatusWords = {-210000, -299999};
constexpr Range kContactStatusWords = {-310000, -399999};

bool In(const Range& r, int32_t code) { return code <= r.highest && code >= r.lowest; }

}  // namespace

bool IsListedCode(int32_t code) {
  for (const Range& r : kNamed)
    if (In(r, code)) return true;
  return In(kSecurityModule, code) || In(kContactlessStatusWords, code) || In(kContactStatusWords, code);
}

bool IsStatusWordCode(int32_t code) {
  constexpr int32_t kHighestStatusWord = 0xFFFF;
  return In({-200000, -200000 - kHighestStatusWord}, code) || In({-300000, -300000 - kHighestStatusWord}, code);
}

}  // namespace fuzzing

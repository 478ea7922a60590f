// Fails to compile when the argument-count table and the declarations of the
// exports disagree, so that the calling-convention check of the i686 binaries
// always uses the counts the code was written with.
#include "cardapp.h"
#include "device_api.h"
#include "readerdrv_exports.h"

namespace {

template <typename Result, typename... Arguments>
constexpr int CountOf(Result (*)(Arguments...)) {
  return static_cast<int>(sizeof...(Arguments));
}

#define CARD_EXPORT_ARGUMENTS(library, name, count) \
  static_assert(CountOf(&name) == (count), #name " is not declared with " #count " arguments");
#define CARD_EXPORT_ALIAS(library, name, target)
#include "argument_counts.h"
#undef CARD_EXPORT_ARGUMENTS
#undef CARD_EXPORT_ALIAS

}  // namespace

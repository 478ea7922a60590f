// Fails to compile when the argument-count table and the declarations of the
// exports disagree, so that the check of the i686 binaries' returns and the
// import libraries always use the counts the code was written with. The
// pointer type carries CARD_CALL: on 32-bit Windows a function declared with
// another convention does not match either.
#include "cardapp.h"
#include "device_api.h"
#include "readerdrv_exports.h"

namespace {

template <typename Result, typename... Arguments>
constexpr int CountOf(Result (CARD_CALL *)(Arguments...)) {
  return static_cast<int>(sizeof...(Arguments));
}

#define CARD_EXPORT_ARGUMENTS(library, name, count) \
  static_assert(CountOf(&name) == (count), #name " is not declared with " #count " arguments");
#define CARD_EXPORT_ALIAS(library, name, target) \
  static_assert(CountOf(&name) == CountOf(&target), #name " is not declared as " #target " is");
#include "export_arguments.h"
#undef CARD_EXPORT_ARGUMENTS
#undef CARD_EXPORT_ALIAS

}  // namespace

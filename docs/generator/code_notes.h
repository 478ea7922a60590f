// What each result code means for an operator: what went wrong and what to
// try. Kept beside the reference generator; the messages themselves come
// from the card library's own tables.
#pragma once

#include <cstdint>

namespace reference {

struct CodeNote {
  int32_t code;
  const char* constant;  // its name in card_result_codes.h
  const char* source;    // which library returns it, or "" when none does
  const char* cause;     // what went wrong
  const char* remedy;    // what to try
};

// Every named code and every other code the libraries return, in order.
const CodeNote* CodeNotes(int* count);

// The shared note of the codes that no library of this system returns.
extern const char* const kNotReturnedCause;
extern const char* const kNotReturnedRemedy;

}  // namespace reference

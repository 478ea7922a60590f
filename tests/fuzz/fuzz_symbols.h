// Entry points of the libraries a fuzz target loads; a missing one ends the
// set-up with its name, before any input is run.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "library.h"

namespace fuzzing {

template <typename Fn>
Fn Find(plat::LibraryHandle library, const char* name) {
  void* symbol = plat::LookupSymbol(library, name);
  if (symbol == nullptr) {
    std::fprintf(stderr, "fuzz set-up: %s not found\n", name);
    std::exit(1);
  }
  return reinterpret_cast<Fn>(symbol);
}

}  // namespace fuzzing

// Load-time initialisation of a shared library.
#pragma once

namespace plat {

// Outcome of the library's ModuleAttach() run at load. On Windows a failure
// refuses the load, so a loaded library always sees true; on Linux a library
// cannot refuse to load, and its exports consult this instead.
bool ModuleAttachSucceeded();

}  // namespace plat

// Defined by each library that links the platform's load-time entry; runs once
// when the library is loaded into a process. Returning false fails the load.
bool ModuleAttach();

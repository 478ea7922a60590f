// Load-time initialisation of a shared library.
#pragma once

namespace plat {

// Outcome of the library's ModuleAttach() run at load. On Windows a failure
// refuses the load, so a loaded library always sees true; on Linux a library
// cannot refuse to load, and its exports consult this instead.
bool ModuleAttachSucceeded();

// True while the process ends and the library's static objects go. On
// Windows every other thread has then been stopped where it stood (a lock it
// held stays held, a wait for it may never end), so they must not wait for
// threads or locks, nor call other libraries: the system reclaims everything.
// On Linux other threads still run at exit; always false.
bool ProcessEnding();

}  // namespace plat

// Defined by each library that links the platform's load-time entry; runs once
// when the library is loaded into a process. Returning false fails the load.
bool ModuleAttach();

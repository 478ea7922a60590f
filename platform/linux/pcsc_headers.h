// pcsc-lite's client headers (their folder, /usr/include/PCSC, is on the
// include path: they include each other by bare name).
#pragma once

#include <winscard.h>

// What people call the service, for messages.
constexpr char kPcscServiceName[] = "pcscd";

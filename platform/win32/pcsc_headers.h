// The smart-card service's headers.
#pragma once

#include <windows.h>
#include <winscard.h>

// What people call the service, for messages.
constexpr char kPcscServiceName[] = "the Smart Card service (SCardSvr)";

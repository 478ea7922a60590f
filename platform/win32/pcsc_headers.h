// The smart-card service's headers.
#pragma once

#include <windows.h>
#include <winscard.h>

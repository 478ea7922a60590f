// wait_for_readers: waits until pcscd (or the smart-card service) sees the
// virtual readers of vpcd hold what a script expects, so that the script
// reads only once the bridge's card is in, or gone.
//
//   wait_for_readers CARD PSAM [MS]
//
// CARD and PSAM: 1, that reader holds a card; 0, it holds none. MS: how long
// to wait, 10000 by default. Exit status 0 when the readers hold that, 1 when
// they did not within MS, 2 for a wrong command line.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "virtual_readers.h"

int main(int argc, char** argv) {
  auto flag = [](const char* text) { return std::strcmp(text, "1") == 0 ? 1 : std::strcmp(text, "0") == 0 ? 0 : -1; };
  if (argc < 3 || argc > 4 || flag(argv[1]) < 0 || flag(argv[2]) < 0) {
    std::fprintf(stderr, "usage: wait_for_readers CARD PSAM [MS]   (CARD, PSAM: 1 or 0)\n");
    return 2;
  }
  int waitMs = argc == 4 ? std::atoi(argv[3]) : 10000;
  if (waitMs <= 0) waitMs = 10000;
  if (bridge::WaitUntilReadersHold(flag(argv[1]) == 1, flag(argv[2]) == 1, waitMs)) return 0;
  std::fprintf(stderr, "wait_for_readers: the readers did not hold card=%s psam=%s within %d ms\n", argv[1], argv[2],
               waitMs);
  return 1;
}

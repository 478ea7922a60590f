/* Reads the citizen card on the reader through cardapp and prints the
 * holder line, or the message of the failure. The texts are GBK, printed as
 * they are.
 *
 * Linux:   cc read_card.c $(pkg-config --cflags --libs citizencard) -o read_card
 * Windows: i686-w64-mingw32-gcc read_card.c -Iinclude -Llib -lcardapp -o read_card.exe
 *
 * Exit status: 0 read, 1 the card library reported a failure. */
#include <stdio.h>

#include "cardapp.h"

int main(void) {
  char info[CARD_HOLDER_INFO_SIZE];
  char message[CARD_MESSAGE_SIZE];
  int32_t result = CardReadCardInfo(info);
  if (result != CARD_OK) {
    CardGetErrMessage(result, message);
    printf("failure %ld: %s\n", (long)result, message);
    return 1;
  }
  printf("%s\n", info);
  return 0;
}

/* Reads the citizen card on the reader through cardapp and prints the six
 * holder fields as name=value lines, or the message of the failure. The texts
 * are GBK, printed as they are.
 *
 * Linux:   cc read_card.c $(pkg-config --cflags --libs citizencard) -o read_card
 * Windows: i686-w64-mingw32-gcc read_card.c -Iinclude -Llib -lcardapp -o read_card.exe
 *
 * Exit status: 0 read, 1 the card library reported a failure, 2 its line was
 * not six fields each ended by "|". */
#include <stdio.h>

#include "cardapp.h"

/* The fields of the line, in order, by their names in cardread --json. */
static const char *const kFieldNames[6] = {"card_number", "holder_name", "identity_number",
                                           "identity_type", "sex", "contact_card_number"};

/* Cuts the line into its six fields, each ended by '|'. The second byte of a
 * GBK character may be 0x7C, '|' itself, so the line is walked a character at
 * a time. Returns 0 unless the line holds exactly six fields. */
static int split_holder_line(char *line, char *fields[6]) {
  int count = 0;
  char *start = line;
  unsigned char *p = (unsigned char *)line;
  while (*p != 0) {
    if (*p >= 0x81 && *p <= 0xFE && p[1] != 0) { /* a two-byte character */
      p += 2;
      continue;
    }
    if (*p == '|') {
      if (count == 6) return 0;
      *p = 0;
      fields[count++] = start;
      start = (char *)p + 1;
    }
    ++p;
  }
  return count == 6 && *start == 0;
}

int main(void) {
  char info[CARD_HOLDER_INFO_SIZE];
  char message[CARD_MESSAGE_SIZE];
  char *fields[6];
  int i;
  int32_t result = CardReadCardInfo(info);
  if (result != CARD_OK) {
    CardGetErrMessage(result, message);
    printf("failure %ld: %s\n", (long)result, message);
    return 1;
  }
  if (!split_holder_line(info, fields)) {
    printf("failure: the holder line is not six fields each ended by \"|\"\n");
    return 2;
  }
  for (i = 0; i < 6; ++i) printf("%s=%s\n", kFieldNames[i], fields[i]);
  return 0;
}

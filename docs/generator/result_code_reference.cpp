// Writes docs/result-codes.md from the card library's own message tables:
// every named code with its message as CardGetErrMessage writes it, the
// classes of the other codes, and the card status words. Fails when a named
// code of the library has no note here, or a note names a code that is
// neither in the library's table nor returned by a library.
//   result_code_reference OUTPUT.md
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "card_result_codes.h"
#include "code_notes.h"
#include "messages.h"
#include "named_messages.h"
#include "status_word_messages.h"
#include "text.h"

namespace {

std::string Message(int32_t code) {
  char gbk[CARD_MESSAGE_SIZE + 16] = {};
  cardapp::FormatResultMessage(code, gbk);
  std::string utf8;
  if (!plat::GbkToUtf8(gbk, &utf8)) utf8 = "(not GBK)";
  return utf8;
}

// A message as it reads in a table: the two leading blanks of status-word
// messages kept visible.
std::string Cell(const std::string& text) { return "`" + text + "`"; }

bool CheckNotes(std::ostream& errors) {
  int count = 0;
  const reference::CodeNote* notes = reference::CodeNotes(&count);
  bool ok = true;
  for (int32_t code = -200001; code >= -200215; --code) {
    if (cardapp::FindNamedMessage(code) == nullptr) continue;
    bool found = false;
    for (int i = 0; i < count; ++i) found = found || notes[i].code == code;
    if (!found) {
      errors << "named code " << code << " has no note\n";
      ok = false;
    }
  }
  for (int i = 0; i < count; ++i) {
    const bool named = cardapp::FindNamedMessage(notes[i].code) != nullptr;
    if (!named && notes[i].source[0] == '\0') {
      errors << notes[i].constant << " (" << notes[i].code << ") is neither named nor returned\n";
      ok = false;
    }
  }
  return ok;
}

void WriteClasses(std::ostream& out) {
  out << "## Classes of codes\n\n"
      << "`CardGetErrMessage` looks a code up in the named table first, then in these ranges, in this order.\n\n"
      << "| codes | what they are | message |\n|---|---|---|\n"
      << "| 0 and positive values | success (a count or a handle) | " << Cell(Message(0)) << " |\n"
      << "| the named codes below | a failure with a fixed message | the row's message |\n"
      << "| " << CARD_ENCRYPTOR_FIRST << " to " << CARD_ENCRYPTOR_LAST
      << " | failure reported by an encryption machine | " << Cell(Message(CARD_ENCRYPTOR_LAST)) << " |\n"
      << "| -299999 to -210000 | status word SW1 SW2 of a contactless card: -(SW1 × 256 + SW2) - "
      << CARD_CONTACTLESS_STATUS_BASE << " | prefix and the status word's message (below) |\n"
      << "| -399999 to -310000 | status word of a card in a contact slot (a security module): -(SW1 × 256 + SW2) - "
      << CARD_CONTACT_STATUS_BASE << " | prefix and the status word's message (below) |\n"
      << "| everything else | unrecognised | " << Cell(Message(-200000)) << " |\n\n";
}

void WriteNamedCodes(std::ostream& out) {
  int count = 0;
  const reference::CodeNote* notes = reference::CodeNotes(&count);
  out << "## Named codes\n\n"
      << "The constant is the name in `include/card_result_codes.h`. \"Returned by\" names the library that "
         "returns the code; codes without a library are catalogued for other programs of the card system.\n\n"
      << "| code | constant | message | returned by | what went wrong | what to try |\n|---|---|---|---|---|---|\n";
  for (int i = 0; i < count; ++i) {
    const reference::CodeNote& note = notes[i];
    const bool returned = note.source[0] != '\0';
    out << "| " << note.code << " | `" << note.constant << "` | " << Cell(Message(note.code)) << " | "
        << (returned ? note.source : "—") << " | " << (returned ? note.cause : reference::kNotReturnedCause)
        << " | " << (returned ? note.remedy : reference::kNotReturnedRemedy) << " |\n";
  }
  out << "\n";
}

// The status word of an example code for a pattern: the pattern, completed
// with zeros.
std::string ExampleStatusWord(const char* pattern) {
  std::string word = pattern;
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (word.size() < 4) word += '0';
  return word;
}

void WriteStatusWords(std::ostream& out) {
  out << "## Card status words\n\n"
      << "A card or a security module ended its answer with a status word other than 90 00. The status word "
         "is compared with these patterns in order; the first match gives the message (a pattern shorter than "
         "four characters matches every word that begins with it). A status word that matches none leaves the "
         "message empty. Status words below 27 10 are not decoded (their codes fall into other classes).\n\n"
      << "What to try: over the contactless interface, a refusal of the citizen card (6A 82: the card lacks "
         "the application or file; 63 00: it refused the terminal's authentication, so the security module "
         "does not belong to the card's issuer); in a contact slot, a refusal of the security module (check "
         "that the right module sits in the slot that `psamid` or `sipsamid` names).\n\n"
      << "The patterns 0001 to 0065 are reached by codes whose low 16 bits give them (for example -265537 "
         "gives 0001).\n\n"
      << "| pattern | example code (contactless) | message | example code (contact slot) | message |\n"
      << "|---|---|---|---|---|\n";
  for (int32_t row = 0; const char* pattern = cardapp::StatusWordPattern(row); ++row) {
    int32_t word = static_cast<int32_t>(std::stol(ExampleStatusWord(pattern), nullptr, 16));
    // Words below 27 10 reach the decoder only through their low 16 bits.
    if (word < 0x2710) word += 0x10000;
    const int32_t contactless = -word - CARD_CONTACTLESS_STATUS_BASE;
    const int32_t contact = -word - CARD_CONTACT_STATUS_BASE;
    std::string shown = ExampleStatusWord(pattern).substr(0, std::string(pattern).size());
    while (shown.size() < 4) shown += 'x';
    out << "| " << shown << " | " << contactless << " | "
        << (contactless >= -299999 && contactless <= -210000 ? Cell(Message(contactless)) : "(another class)")
        << " | " << contact << " | "
        << (contact >= -399999 && contact <= -310000 ? Cell(Message(contact)) : "(unrecognised)") << " |\n";
  }
  out << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: result_code_reference OUTPUT.md\n";
    return 2;
  }
  if (!CheckNotes(std::cerr)) return 1;
  std::ostringstream out;
  out << "# Result codes\n\n"
      << "<!-- Written by docs/generator from the card library's message tables; do not edit by hand. -->\n\n"
      << "Every entry point of `cardapp` and `readerdrv` returns a signed 32-bit result: 0, a count or a "
         "handle on success, a negative code on failure. `CardGetErrMessage` turns any code into the one-line "
         "message shown here (GBK in the program, UTF-8 here); `cardread --message CODE` prints it.\n\n";
  WriteClasses(out);
  WriteNamedCodes(out);
  WriteStatusWords(out);
  std::ofstream file(argv[1], std::ios::binary);
  file << out.str();
  return file ? 0 : 1;
}

// cardread's command line.
#pragma once

#include <cstdint>
#include <string>

namespace cardread {

struct Options {
  enum class Action { ReadCard, ReadQr, Message, Watch, Diagnose, Help, Version } action = Action::ReadCard;
  bool json = false;
  bool pause = false;       // --pause: wait for Enter at a console before exiting
  int32_t code = 0;         // --message
  int waitSeconds = 0;      // --wait: how long a read waits for a card to be laid on
  std::string configFile;   // --config, empty when not given
  std::string traceLevels;  // --trace, empty when not given
};

// Parses argv. On a mistake returns false with a one-line reason in *error.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

// The text of --help.
std::string UsageText();

}  // namespace cardread

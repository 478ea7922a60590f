/*
 * Turns the command line into an Options value and supplies the help text. ParseOptions goes
 * through the arguments once, checks each value as it meets it and stops at the first mistake with
 * a message in error. By then options may be partly filled, so it is to be used only after a true
 * result. Rules that involve several options are checked either while the action is being set or
 * after the loop. The help takes its polling interval and diagnosis statuses from the constants
 * and table shared with other code, so those parts follow any change there.
 */
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "card_watch.h"
#include "diagnosis/link_report.h"
#include "trace_levels.h"

namespace cardread {
namespace {

// A whole decimal number that fits a result code; nothing else around it.
bool ParseCode(const char* text, int32_t* code) {
  // strtoll reads an empty text as 0 and leaves end at the terminator, so without this test ""
  // would pass as code 0.
  if (*text == '\0') return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an older error would look
  // like a failure of this call.
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  // Text after the number leaves end short of the terminator: "12x" stops at the x and is refused.
  if (errno != 0 || *end != '\0') return false;
  // Compared in the wider type before narrowing: 2147483647 passes, while 2147483648 is refused
  // instead of wrapping to a negative code.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return false;
  *code = static_cast<int32_t>(value);
  return true;
}

// 24 * 60 * 60 seconds. The message for a bad --wait in ParseOptions spells this number out and
// must change with it.
constexpr int kMaxWaitSeconds = 86400;

// A whole number of seconds from 1 to a day.
bool ParseSeconds(const std::string& text, int* seconds) {
  // Five digits at most keep the value at 99999 or less, so std::stoi cannot overflow and throw.
  // The digit test also refuses signs, spaces and fractions.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *seconds = std::stoi(text);
  // The length test above lets 0 and 86401 to 99999 through; this range refuses them. The output
  // has been written by then, so it counts only when the result is true.
  return *seconds >= 1 && *seconds <= kMaxWaitSeconds;
}

// "  10 configuration file\n" and so on, from the diagnosis' own table.
std::string DiagnosisStatuses() {
  std::string text;
  for (const diagnosis::LinkInfo& link : diagnosis::kLinks)
    text += "  " + std::to_string(link.exitStatus) + " " + link.title + "\n";
  return text;
}

}  // namespace

// Built at each call, because the interval and the status table are put into the text at run time.
std::string UsageText() {
  const std::string interval = std::to_string(common::kCardWatchInterval.count()) + " ms";
  return "Usage: cardread [OPTION]...\n"
         "Read the citizen card on the reader (or a QR code) through the card library\n"
         "and print the holder's six fields in UTF-8.\n"
         "\n"
         "  --qr              read a QR code instead of the card\n"
         "  --json            print one JSON object (UTF-8) instead of labelled lines\n"
         "  --wait SECONDS    wait up to SECONDS for a card to be laid on, trying\n"
         "                    every " + interval + "\n"
         "  --watch           print one JSON line for each card laid on (or each read\n"
         "                    that fails), trying every " + interval + ", until interrupted\n"
         "                    (Ctrl+C, SIGINT, SIGTERM; exit status 0)\n"
         "  --message CODE    print the message of the result code CODE and exit\n"
         "  --diagnose        check the chain of a card read link by link (configuration\n"
         "                    file, driver, device libraries, PC/SC service, readers,\n"
         "                    card, PSAM slots, a card read, the card service): one line\n"
         "                    per link, ok, warning or fault, and what to do; holder\n"
         "                    data only as the fields' lengths\n"
         "  --pause           at the end, wait for Enter when run in a console window\n"
         "  --config FILE     use this CardReader_QK.INI (cardread runs in its folder)\n"
         "  --trace[=LEVELS]  trace the libraries' driver calls (calls), APDUs (apdus)\n"
         "                    and device operations (device) to standard error;\n"
         "                    LEVELS is a list of these names or a bit mask (default: all)\n"
         "  -h, --help        show this help and exit\n"
         "      --version     show the version and exit\n"
         "\n"
         "Exit status:\n"
         "  0  read (or message printed)\n"
         "  1  card error: no card, the card refused or was taken away, no QR code\n"
         "  2  usage error: unknown option, bad value, missing configuration file\n"
         "  3  reader or library error: reader, security module, configuration or library,\n"
         "     or a holder line that is not six fields each ended by \"|\"\n"
         "With --diagnose: 0 when no link faults, else the first faulting link's status:\n" +
         DiagnosisStatuses();
}

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  bool actionGiven = false;
  auto setAction = [&](Options::Action action, const char* name) {
    // The same action may be given twice: "--qr --qr" passes, "--qr --watch" does not. actionGiven
    // is needed because options already holds an action at the start, which must not count as a
    // conflict.
    if (actionGiven && options->action != action) {
      *error = std::string(name) + " cannot be combined with another action";
      return false;
    }
    options->action = action;
    actionGiven = true;
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // --name=value and --name value are both accepted for options with a value.
    std::string name = arg;
    std::string value;
    bool inlineValue = false;
    // Only the first "=" parts name and value, so "--config=a=b.ini" names the file "a=b.ini".
    const size_t equals = arg.find('=');
    // Arguments without the leading "--" are never split, so a "=" in them stays part of the name.
    if (arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      name = arg.substr(0, equals);
      value = arg.substr(equals + 1);
      inlineValue = true;
    }
    // Takes the value after "=" if there was one, even an empty one, and otherwise the next
    // argument.
    auto takeValue = [&](const char* what) {
      if (inlineValue) return true;
      if (i + 1 >= argc) {
        *error = name + " needs " + what;
        return false;
      }
      // Moves the loop's own index, so the value is not read again as an option. The next argument
      // is taken even if it starts with a dash, which lets "--message -5" pass a negative code.
      value = argv[++i];
      return true;
    };
    if (name == "-h" || name == "--help") {
      if (!setAction(Options::Action::Help, "--help")) return false;
    } else if (name == "--version") {
      if (!setAction(Options::Action::Version, "--version")) return false;
    } else if (name == "--qr") {
      if (!setAction(Options::Action::ReadQr, "--qr")) return false;
    } else if (name == "--diagnose") {
      if (!setAction(Options::Action::Diagnose, "--diagnose")) return false;
    } else if (name == "--pause") {
      options->pause = true;
    } else if (name == "--json") {
      options->json = true;
    } else if (name == "--watch") {
      if (!setAction(Options::Action::Watch, "--watch")) return false;
    } else if (name == "--wait") {
      if (!takeValue("a number of seconds")) return false;
      if (!ParseSeconds(value, &options->waitSeconds)) {
        *error = "--wait needs a whole number of seconds from 1 to 86400, not '" + value + "'";
        return false;
      }
    } else if (name == "--message") {
      if (!takeValue("a result code")) return false;
      if (!ParseCode(value.c_str(), &options->code)) {
        *error = "--message needs a whole number that fits 32 bits, not '" + value + "'";
        return false;
      }
      // Set only after the code has been parsed, so a bad number is reported before a conflict
      // with another action.
      if (!setAction(Options::Action::Message, "--message")) return false;
    } else if (name == "--config") {
      if (!takeValue("a file name")) return false;
      // "--config=" gets past takeValue with an empty value. It is refused here because main
      // treats an empty configFile as the option not being given.
      if (value.empty()) {
        *error = "--config needs a file name";
        return false;
      }
      options->configFile = value;
    } else if (name == "--trace") {
      // The value is optional, so it is taken only after "=". In "--trace device" the second word
      // is read as an argument of its own and refused as unknown.
      options->traceLevels = inlineValue ? value : "all";
      uint32_t mask = 0;
      // The mask serves only to check the text. What is kept is the text itself, which main puts
      // into the environment for the libraries.
      if (!common::trace::ParseLevels(options->traceLevels.c_str(), &mask)) {
        *error = "--trace takes names (calls,apdus,device,all) or a number, not '" + value + "'";
        return false;
      }
    } else {
      *error = "unknown option '" + arg + "'";
      return false;
    }
  }
  // Checked after the loop, when the action is final, so "--wait 5 --qr" and "--qr --wait 5" are
  // refused alike.
  if (options->waitSeconds > 0 && options->action != Options::Action::ReadCard) {
    *error = "--wait is for a card read only";
    return false;
  }
  return true;
}

}  // namespace cardread

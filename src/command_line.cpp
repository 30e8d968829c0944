/*
 * Turns the program's arguments and the mute variable's text into one CommandLine, then answers it
 * when no game is to be run. Parsing prints nothing: it goes through the arguments from left to
 * right and returns at the first error or at the first request for help or the version. The caller
 * hands that result to answerCommandLine, which writes to the streams it is given and returns an
 * exit status, or -1 when the program should go on to play.
 */
#include "command_line.h"

#include <cerrno>
#include <cstring>
#include <string_view>

#ifndef ZELTRAN_VERSION
#error "ZELTRAN_VERSION must be defined by the build"
#endif

namespace {

// An argument as it goes into a one-line message: control bytes would break the line or
// drive the terminal, so they show as '?'.
std::string quoted(std::string_view argument) {
  std::string text = "'";
  // The cast keeps bytes from 0x80 up, such as UTF-8 letters, as they are: where char is signed
  // they would be negative and count as below 0x20.
  for (char c : argument) text += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  return text + "'";
}

// Default would come out as "--window" here, so the caller asks only once a front end has been
// chosen.
const char* frontEndOption(FrontEndChoice choice) {
  return choice == FrontEndChoice::Terminal ? "--terminal" : "--window";
}

CommandLine failed(CommandLine line, std::string message) {
  line.action = CommandAction::Error;
  line.error = std::move(message);
  line.status = 2;
  return line;
}

}  // namespace

// Unset, empty and exactly "0" leave the sound on; any other text mutes, even "00" or "no".
bool muteRequested(const char* muteVariable) {
  return muteVariable != nullptr && muteVariable[0] != '\0' && std::strcmp(muteVariable, "0") != 0;
}

CommandLine parseCommandLine(int argc, const char* const* argv, const char* muteVariable) {
  CommandLine line;
  // The variable is read first and --mute can only add to it: no option turns the sound back on.
  line.mute = muteRequested(muteVariable);
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // The size test also turns away "" and a lone "-", so argument[1] can be read below. After
    // "--" whatever follows ends here, a second "--" included.
    if (optionsEnded || argument.size() < 2 || argument[0] != '-')
      return failed(line, "unexpected argument " + quoted(argument) +
                              ": zeltran takes options only (see zeltran --help)");
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument[1] != '-') {
      // Short options; in a group (-hV) the first one answers, as with getopt.
      if (argument[1] == 'h') return line.action = CommandAction::Help, line;
      if (argument[1] == 'V') return line.action = CommandAction::Version, line;
      return failed(line, "unknown option " + quoted(argument.substr(0, 2)) +
                              " (see zeltran --help)");
    }
    // Without '=' find gives npos and the name is the whole argument. "--mute=1" gives "--mute", 6
    // characters against 8, so it is refused for its value, while "--foo=1" is refused as unknown.
    const std::string_view name = argument.substr(0, argument.find('='));
    const bool known = name == "--help" || name == "--version" || name == "--terminal" ||
                       name == "--window" || name == "--mute";
    if (!known) return failed(line, "unknown option " + quoted(name) + " (see zeltran --help)");
    if (name.size() != argument.size())
      return failed(line, "option " + quoted(name) + " takes no value (see zeltran --help)");
    // What follows is not looked at: "--help --foo" prints the help, "--foo --help" is an error.
    if (name == "--help") return line.action = CommandAction::Help, line;
    if (name == "--version") return line.action = CommandAction::Version, line;
    if (name == "--mute") {
      line.mute = true;
      continue;
    }
    // Only the two front ends get this far. A name added to the known ones without a branch of its
    // own above would be taken for --window.
    const FrontEndChoice choice =
        name == "--terminal" ? FrontEndChoice::Terminal : FrontEndChoice::Window;
    // Repeating the same option is accepted; only two different ones clash.
    if (line.frontEnd != FrontEndChoice::Default && line.frontEnd != choice)
      return failed(line, std::string(frontEndOption(line.frontEnd)) + " and " +
                              frontEndOption(choice) + " cannot be used together: choose one");
    line.frontEnd = choice;
  }
  return line;
}

std::string helpText() {
  return "Usage: zeltran [--terminal | --window] [--mute]\n"
         "       zeltran --help | --version\n"
         "Break the computer's secret code of digits, reading a board of lamps.\n"
         "\n"
         "Options:\n"
         "  --terminal     play in this terminal (40x25 or larger; 40x24 plays too)\n"
         "  --window       play in a window of its own\n"
         "  --mute         play silently, at the same pace (also ZELTRAN_MUTE=1)\n"
         "  -h, --help     print this help and exit\n"
         "  -V, --version  print the version and exit\n"
         "Without --terminal or --window the game plays in the terminal when started\n"
         "on one, and in a window when not (for example from the desktop menu).\n"
         "\n"
         "Keys:\n"
         "  Title            any key ends its pause; keys typed are kept for later\n"
         "  Level selection  F1 next skill (1 to 7: a code of 2 to 8 digits),\n"
         "                   F5 start a game, Space quit\n"
         "  Game             0 to 9 type a digit, Backspace erase one,\n"
         "                   Enter submit the guess, Esc give up and see the code\n"
         "  After a game     F5 play again at the same skill, F1 level selection\n"
         "  In a terminal    Shift+F1 or Ctrl+F1 for F1, Ctrl+C quit, Ctrl+Z suspend\n"
         "  In the window    Alt+Enter full screen, Ctrl+Break quit\n"
         "\n"
         "Lamps: after each guess the lamps sweep the board and two stay lit.\n"
         "  left lamp   its rung is how many guessed digits occur in the code\n"
         "              (each digit of the code counted once, wherever it stands)\n"
         "  right lamp  its rung is how many digits are right and in the right place\n"
         "You win when both stand on the top yellow rung, the length of the code.\n"
         "\n"
         "See zeltran(6) for the whole manual.\n";
}

// The version is joined to its neighbours as adjacent literals, so the build must define it as a
// quoted string.
std::string versionText() {
  return "zeltran " ZELTRAN_VERSION
         "\n"
         "Copyright 2026 The ZELTRAN developers\n"
         "Licence GPL-2.0-or-later: GNU General Public License, version 2 or later\n"
         "<https://www.gnu.org/licenses/>. This is free software: you are free to\n"
         "change and share it. There is NO WARRANTY, to the extent permitted by law.\n";
}

int answerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
  switch (line.action) {
    case CommandAction::Run:
      return -1;
    case CommandAction::Error:
      std::fprintf(err, "zeltran: %s\n", line.error.c_str());
      return line.status;
    case CommandAction::Help:
    case CommandAction::Version:
      break;
  }
  const bool help = line.action == CommandAction::Help;
  const std::string text = help ? helpText() : versionText();
  // Cleared so that an error left by an earlier call is not reported as the cause.
  errno = 0;
  const bool written = std::fputs(text.c_str(), out) >= 0;
  // A full disk or a closed pipe shows only when the buffer goes out.
  const bool flushed = std::fflush(out) == 0;
  if (written && flushed && !std::ferror(out)) return 0;
  // Copied before fprintf, which may change errno itself.
  const int cause = errno;
  std::fprintf(err, "zeltran: cannot write the %s: %s\n", help ? "help" : "version",
               cause != 0 ? std::strerror(cause) : "write error");
  return 1;
}

// The command line: options in, a plain choice out. Parsing is pure (the environment's one
// variable is passed in); printing the answer is separate, so both can be tested directly.
#pragma once

#include <cstdio>
#include <string>

enum class FrontEndChoice { Default, Terminal, Window };
enum class CommandAction { Run, Help, Version, Error };

struct CommandLine {
  FrontEndChoice frontEnd = FrontEndChoice::Default;
  // Play silently with the timing unchanged (--mute or ZELTRAN_MUTE).
  bool mute = false;
  CommandAction action = CommandAction::Run;
  // For Error: one line without the program's name or a newline, and the exit status.
  std::string error;
  int status = 0;
};

// Options are read in order; --help or --version ends the reading, as does the first error.
// muteVariable is ZELTRAN_MUTE's value, or null when it is not set.
CommandLine parseCommandLine(int argc, const char* const* argv, const char* muteVariable);

// Whether a value of ZELTRAN_MUTE asks for silence: set, not empty and not "0".
bool muteRequested(const char* muteVariable);

std::string helpText();
std::string versionText();

// Prints what the command line asks for besides running: help or version on out, an error on
// err. Returns the exit status (1 when out cannot be written), or -1 when the game is to run.
int answerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err);

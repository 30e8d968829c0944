/*
 * Checks how arguments become a CommandLine and how that is then answered on the output streams.
 * The first tests send tables of arguments through parse and compare the fields of the result. The
 * later ones check the help and version texts, then hand parsed lines to answerCommandLine with
 * temporary files as its streams, which contents reads back and lines splits for counting.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Puts a program name in front, because argument 0 is not read as an option. The list is taken by
// value, so the insertion leaves the caller's case as it was. A null muteVariable means that the
// variable is unset.
CommandLine parse(std::vector<const char*> args, const char* muteVariable = nullptr) {
  args.insert(args.begin(), "zeltran");
  return parseCommandLine(static_cast<int>(args.size()), args.data(), muteVariable);
}

// In an error case only action and errorPart are compared, with status 2 expected; frontEnd and
// mute are not looked at. In the other cases errorPart is null and must not be searched for.
struct ParseCase {
  std::vector<const char*> args;
  FrontEndChoice frontEnd;
  bool mute;
  CommandAction action;
  const char* errorPart;  // for errors: a part of the message that says what was wrong
};

TEST(CommandLine, ParsesOptionsInOrder) {
  using F = FrontEndChoice;
  using A = CommandAction;
  // Arguments count from left to right. Help and version end the reading, so the "stray" after
  // --help and the x in -hx go unreported and -Vh gives the version, but --bogus before --help is
  // an error. Repeating a front end is allowed; naming both is not, and the message names them in
  // the order given. Long options must be written in full, so --term is unknown.
  const ParseCase cases[] = {
      {{}, F::Default, false, A::Run, nullptr},
      {{"--terminal"}, F::Terminal, false, A::Run, nullptr},
      {{"--window", "--mute"}, F::Window, true, A::Run, nullptr},
      {{"--terminal", "--terminal"}, F::Terminal, false, A::Run, nullptr},
      {{"-h"}, F::Default, false, A::Help, nullptr},
      {{"--terminal", "--help", "stray"}, F::Terminal, false, A::Help, nullptr},
      {{"-V"}, F::Default, false, A::Version, nullptr},
      {{"-Vh"}, F::Default, false, A::Version, nullptr},
      {{"--version"}, F::Default, false, A::Version, nullptr},
      {{"--", "--terminal"}, F::Default, false, A::Error, "unexpected argument '--terminal'"},
      {{"--terminal", "--window"}, F::Terminal, false, A::Error,
       "--terminal and --window cannot be used together"},
      {{"--window", "--terminal"}, F::Window, false, A::Error,
       "--window and --terminal cannot be used together"},
      {{"--bogus", "--help"}, F::Default, false, A::Error, "unknown option '--bogus'"},
      {{"-x"}, F::Default, false, A::Error, "unknown option '-x'"},
      {{"-hx"}, F::Default, false, A::Help, nullptr},
      {{"--help=yes"}, F::Default, false, A::Error, "option '--help' takes no value"},
      {{"--term"}, F::Default, false, A::Error, "unknown option '--term'"},
      {{"play"}, F::Default, false, A::Error, "unexpected argument 'play'"},
      {{"-"}, F::Default, false, A::Error, "unexpected argument '-'"},
      {{""}, F::Default, false, A::Error, "unexpected argument ''"},
      {{"a\nb\x1b"}, F::Default, false, A::Error, "unexpected argument 'a?b?'"},
  };
  for (const ParseCase& c : cases) {
    std::string shown;
    for (const char* a : c.args) shown += std::string(" ") + a;
    SCOPED_TRACE("zeltran" + shown);
    const CommandLine line = parse(c.args);
    EXPECT_EQ(line.action, c.action);
    if (c.action == CommandAction::Error) {
      EXPECT_EQ(line.status, 2);
      EXPECT_NE(line.error.find(c.errorPart), std::string::npos) << line.error;
      // The message has to stay on one line even when the argument holds a newline: the last case
      // expects a question mark for each control character.
      EXPECT_EQ(line.error.find('\n'), std::string::npos);
      // A word that is no option is not reported as an unknown option.
      if (std::string(c.errorPart).starts_with("unexpected")) {
        EXPECT_EQ(line.error.find("unknown option"), std::string::npos) << line.error;
      }
    } else {
      EXPECT_EQ(line.frontEnd, c.frontEnd);
      EXPECT_EQ(line.mute, c.mute);
      EXPECT_TRUE(line.error.empty());
    }
  }
}

// Unset, empty and "0" leave the sound on; the other values tried mute it, with or without a front
// end option.
TEST(CommandLine, MuteVariable) {
  const struct {
    const char* value;
    bool mute;
  } cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(parse({}, c.value).mute, c.mute);
    EXPECT_EQ(parse({"--window"}, c.value).mute, c.mute);
    // The option mutes whatever the variable says, so "0" cannot switch the sound back on.
    EXPECT_TRUE(parse({"--mute"}, c.value).mute);
  }
}

// The newline that ends a text adds no empty entry: "a\nb\n" gives two lines, and an empty text
// gives none. The size can therefore serve as a line count.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

TEST(CommandLine, HelpNamesEveryOptionKeyAndLampWithinEightyColumns) {
  const std::string help = helpText();
  ASSERT_EQ(help.back(), '\n');
  for (const std::string& line : lines(help)) EXPECT_LT(line.size(), 80u) << line;
  for (const char* word : {"--terminal", "--window", "--mute", "-h, --help", "-V, --version",
                           "ZELTRAN_MUTE", "F1", "F5", "Space", "Backspace", "Enter", "Esc",
                           "Ctrl+C", "Alt+Enter", "Ctrl+Break", "left lamp", "right lamp",
                           "zeltran(6)"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

TEST(CommandLine, VersionGivesVersionCopyrightAndLicence) {
  const std::vector<std::string> version = lines(versionText());
  // The checks below index the first three lines, so the test must stop here if there are fewer.
  ASSERT_GE(version.size(), 3u);
  EXPECT_EQ(version[0], "zeltran " ZELTRAN_VERSION);
  EXPECT_TRUE(version[1].starts_with("Copyright ")) << version[1];
  EXPECT_NE(version[2].find("GPL-2.0-or-later"), std::string::npos) << version[2];
  for (const std::string& line : version) EXPECT_LT(line.size(), 80u) << line;
}

// What a stream received, read back from the start.
std::string contents(std::FILE* file) {
  // Going from writing to reading on the same stream needs a repositioning in between; this also
  // flushes what is still buffered.
  std::rewind(file);
  std::string text;
  // An int, not a char, so that the byte 0xFF stays distinct from EOF.
  for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
  return text;
}

// A plain run writes nothing and gives -1, which sets it apart from the statuses 0 for an answered
// option and 2 for an error.
TEST(CommandLine, AnswerWritesToTheRightStreamWithItsStatus) {
  struct Case {
    std::vector<const char*> args;
    int status;
    std::string out, errPart;
  } cases[] = {
      {{"--terminal"}, -1, "", ""},
      {{"--help"}, 0, helpText(), ""},
      {{"-V"}, 0, versionText(), ""},
      {{"stray"}, 2, "", "zeltran: unexpected argument 'stray'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    EXPECT_EQ(answerCommandLine(parse(c.args), out, err), c.status);
    EXPECT_EQ(contents(out), c.out);
    const std::string errText = contents(err);
    // An empty errPart demands an empty error stream; it needs its own test because every text
    // starts with the empty string.
    if (c.errPart.empty()) {
      EXPECT_EQ(errText, "");
    } else {
      EXPECT_TRUE(errText.starts_with(c.errPart)) << errText;
      EXPECT_EQ(lines(errText).size(), 1u) << errText;
    }
    std::fclose(out);
    std::fclose(err);
  }
}

TEST(CommandLine, AWriteErrorIsOneLineAndStatusOne) {
  for (const char* option : {"--help", "--version"}) {
    SCOPED_TRACE(option);
    // This device opens normally but refuses the data with "no space". A short text may sit in the
    // stream's buffer until a flush, so status 1 shows that the failure is noticed before
    // answerCommandLine returns.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(answerCommandLine(parse({option}), full, err), 1);
    const std::string errText = contents(err);
    EXPECT_EQ(lines(errText).size(), 1u) << errText;
    EXPECT_NE(errText.find("cannot write"), std::string::npos) << errText;
    EXPECT_NE(errText.find("No space left"), std::string::npos) << errText;
    std::fclose(full);
    std::fclose(err);
  }
}

}  // namespace

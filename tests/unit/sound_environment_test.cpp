// The sound libraries' environment: prepared and released leaves the environment and the home
// as they were; what the user has set is left alone.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "host/sound/sound_environment.h"

namespace {

// SetUp saves and unsets these and TearDown puts them back, so a variable that a test sets but
// that is not listed here would leak into later tests.
const char* const watched[] = {"HOME",
                               "TMPDIR",
                               "XDG_RUNTIME_DIR",
                               "XDG_CONFIG_HOME",
                               "SDL_AUDIODRIVER",
                               "PULSE_CLIENTCONFIG",
                               "PULSE_RUNTIME_PATH",
                               "PULSE_COOKIE",
                               "PULSE_LATENCY_MSEC",
                               "PIPEWIRE_DEBUG"};

// Copies the value, because a later setenv or unsetenv may invalidate getenv's pointer. An unset
// variable gives nullopt, which stays distinct from one set to an empty text.
std::optional<std::string> variable(const char* name) {
  const char* value = getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// A home and a TMPDIR of their own, with none of the watched variables but those; the
// process's own environment back afterwards.
class SoundEnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the assertion below can end SetUp early: TearDown runs even then, and needs the
    // map filled.
    for (const char* name : watched) saved[name] = variable(name);
    // temp_directory_path reads TMPDIR, so this must come before TMPDIR is pointed into the new
    // root. mkdtemp replaces the X's in place, hence the writable string.
    std::string base = std::filesystem::temp_directory_path().string() + "/sound-env-XXXXXX";
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    root = base;
    home = root / "home";
    tmp = root / "tmp";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(tmp);
    // HOME and TMPDIR are on the list too, so this loop has to run before the two are set.
    for (const char* name : watched) unsetenv(name);
    setenv("HOME", home.c_str(), 1);
    setenv("TMPDIR", tmp.c_str(), 1);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    // With an error code remove_all reports failure without throwing, so a leftover directory
    // cannot break the teardown.
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }
  bool empty(const std::filesystem::path& dir) { return std::filesystem::is_empty(dir); }

  std::map<std::string, std::optional<std::string>> saved;
  std::filesystem::path root, home, tmp;
};

TEST_F(SoundEnvironmentTest, WithoutARuntimeDirectoryTheClientGoesToAPrivatePlaceUndoneAtRelease) {
  SoundEnvironment e = prepareSoundEnvironment();
  ASSERT_FALSE(e.privatePlace.empty());
  EXPECT_EQ(std::filesystem::path(e.privatePlace).parent_path(), tmp);
  struct stat st;
  ASSERT_EQ(stat(e.privatePlace.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask keeps the group and other bits: mode 0700 leaves 0 and passes, 0750 leaves 050 and
  // fails.
  EXPECT_EQ(st.st_mode & 077, 0u) << "the user's own";
  EXPECT_EQ(variable("PULSE_RUNTIME_PATH"), e.privatePlace + "/runtime");
  // Unless the system's client configuration names a cookie file.
  if (e.setCookie) {
    EXPECT_EQ(variable("PULSE_COOKIE"), e.privatePlace + "/cookie");
  }
  EXPECT_TRUE(e.madeQueueVariable);
  EXPECT_EQ(variable("PULSE_LATENCY_MSEC"), "10");
  EXPECT_EQ(variable("PIPEWIRE_DEBUG"), "0");

  // Copied while e still describes a prepared environment, so the path can be looked up after the
  // release.
  const std::string place = e.privatePlace;
  releaseSoundEnvironment(e);
  EXPECT_FALSE(std::filesystem::exists(place));
  for (const char* name :
       {"PULSE_RUNTIME_PATH", "PULSE_COOKIE", "PULSE_LATENCY_MSEC", "PIPEWIRE_DEBUG"})
    EXPECT_EQ(variable(name), std::nullopt) << name;
  EXPECT_TRUE(empty(home));
  EXPECT_TRUE(empty(tmp));
  EXPECT_FALSE(e.prepared);
  releaseSoundEnvironment(e);  // a second release does nothing
  EXPECT_EQ(variable("PULSE_LATENCY_MSEC"), std::nullopt);

  // Prepared again, it looks afresh.
  e = prepareSoundEnvironment();
  EXPECT_NE(e.privatePlace, "");
  EXPECT_EQ(variable("PULSE_RUNTIME_PATH"), e.privatePlace + "/runtime");
  releaseSoundEnvironment(e);
  EXPECT_TRUE(empty(tmp));
}

TEST_F(SoundEnvironmentTest, WhatTheUserOrTheHomeAlreadyHasIsLeftAlone) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the lambdas capture nothing and get the home as an
    // argument.
    void (*arrange)(const std::filesystem::path& home);
  };
  const Case cases[] = {
      {"a runtime directory and a cookie",
       [](const std::filesystem::path& home) {
         // Only the variable is set; the directory it names is not created here.
         setenv("XDG_RUNTIME_DIR", (home / "run").c_str(), 1);
         std::filesystem::create_directories(home / ".config/pulse");
         FILE* cookie = fopen((home / ".config/pulse/cookie").c_str(), "w");
         if (cookie) fclose(cookie);
       }},
      {"the user's own variables",
       [](const std::filesystem::path& home) {
         setenv("PULSE_RUNTIME_PATH", (home / "r").c_str(), 1);
         setenv("PULSE_COOKIE", (home / "c").c_str(), 1);
       }},
      {"a sound driver that needs no server",
       [](const std::filesystem::path&) { setenv("SDL_AUDIODRIVER", "disk", 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so what the previous case set is undone first; otherwise its
    // variables or cookie could be what makes this case pass.
    for (const char* name :
         {"XDG_RUNTIME_DIR", "PULSE_RUNTIME_PATH", "PULSE_COOKIE", "SDL_AUDIODRIVER"})
      unsetenv(name);
    std::filesystem::remove_all(home / ".config");
    c.arrange(home);
    setenv("PULSE_LATENCY_MSEC", "30", 1);
    setenv("PIPEWIRE_DEBUG", "2", 1);
    // Read after arranging and before preparing. Where a case sets neither variable both are
    // nullopt, so the comparisons below also catch a variable that was added.
    const auto runtime = variable("PULSE_RUNTIME_PATH");
    const auto cookie = variable("PULSE_COOKIE");

    SoundEnvironment e = prepareSoundEnvironment();
    EXPECT_EQ(e.privatePlace, "");
    EXPECT_FALSE(e.madeQueueVariable) << "the user's latency is not the speaker's to choose";
    EXPECT_EQ(variable("PULSE_RUNTIME_PATH"), runtime);
    EXPECT_EQ(variable("PULSE_COOKIE"), cookie);
    EXPECT_EQ(variable("PULSE_LATENCY_MSEC"), "30");
    EXPECT_EQ(variable("PIPEWIRE_DEBUG"), "2");
    releaseSoundEnvironment(e);
    // Checked again after the release, which must not unset variables that preparing did not make.
    EXPECT_EQ(variable("PULSE_RUNTIME_PATH"), runtime);
    EXPECT_EQ(variable("PULSE_COOKIE"), cookie);
    EXPECT_EQ(variable("PULSE_LATENCY_MSEC"), "30");
    EXPECT_EQ(variable("PIPEWIRE_DEBUG"), "2");
    EXPECT_TRUE(empty(tmp));
  }
}

}  // namespace

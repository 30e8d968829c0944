#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/key_trap.h"
#include "host/sim/sim_host.h"
#include "play/guess_entry.h"

namespace {

// Traps for F1 and F5 whose handlers append to a log; presses come from the keyboard side.
struct Traps : ::testing::Test {
  KeyTrap traps;
  std::string log;

  void SetUp() override {
    setKeyHandler(traps, 1, [this] { log += "1"; });
    setKeyHandler(traps, 5, [this] { log += "5"; });
    enableKeyTrap(traps, 1);
    enableKeyTrap(traps, 5);
  }
  void press(int key) { EXPECT_TRUE(noteKeyDown(traps, key)); }
};

}  // namespace

TEST_F(Traps, PressesBetweenTwoChecksMergeAndRunOnce) {
  press(5);
  runKeyEvents(traps);
  EXPECT_EQ(log, "5");
  press(5);
  press(5);
  runKeyEvents(traps);
  runKeyEvents(traps);
  EXPECT_EQ(log, "55");
}

TEST_F(Traps, F1AndF5BetweenTheSameChecksRunF1First) {
  press(5);
  press(1);
  runKeyEvents(traps);
  EXPECT_EQ(log, "1");  // one handler per check
  runKeyEvents(traps);
  EXPECT_EQ(log, "15");
  runKeyEvents(traps);
  EXPECT_EQ(log, "15");
}

TEST_F(Traps, TheOtherKeysHandlerStartsInsideARunningOne) {
  setKeyHandler(traps, 1, [this] {
    log += "(1";
    press(5);             // F5 goes down while F1's handler runs
    runKeyEvents(traps);  // the check between two of its steps
    log += ")";
  });
  press(1);
  runKeyEvents(traps);
  EXPECT_EQ(log, "(15)");
}

TEST_F(Traps, APressOfTheSameKeyDuringItsHandlerRunsAfterItAtTheNextCheck) {
  setKeyHandler(traps, 1, [this] {
    log += "(1";
    press(1);
    runKeyEvents(traps);  // collected as pending, not started inside
    press(1);             // merges with the pending one
    runKeyEvents(traps);
    log += ")";
  });
  press(1);
  runKeyEvents(traps);
  EXPECT_EQ(log, "(1)");
  setKeyHandler(traps, 1, [this] { log += "1"; });
  runKeyEvents(traps);
  EXPECT_EQ(log, "(1)1");
  runKeyEvents(traps);
  EXPECT_EQ(log, "(1)1");
}

TEST_F(Traps, DisablingDropsAPendingEventAndUntrapsTheKey) {
  press(5);
  disableKeyTrap(traps, 5);
  runKeyEvents(traps);
  EXPECT_FALSE(noteKeyDown(traps, 5));  // an ordinary key now
  enableKeyTrap(traps, 5);
  runKeyEvents(traps);
  EXPECT_EQ(log, "");

  press(5);
  runKeyEvents(traps);  // the event runs with the handler stored at its start
  EXPECT_EQ(log, "5");
}

TEST(TrappedKeys, NeverReachReadKeyWhileDisabledOnesArriveAsTwoCharacters) {
  sim::reset(sim::clockTime(12, 0, 0));
  Console io;
  attachHost(io);
  int handled = 0;
  setKeyHandler(io.traps, 1, [&] { ++handled; });
  enableKeyTrap(io.traps, 1);
  // F1 plain and with Shift, Ctrl and Alt, then F5 (not trapped), then a digit.
  sim::typeNow("\x1bOP");
  sim::typeNow("\x1b[1;2P");
  sim::typeNow("\x1b[1;5P");
  sim::typeNow("\x1b[1;3P");
  sim::typeNow("\x1b[15~");
  sim::typeNow("7");
  EXPECT_EQ(readKey(io), std::string("\0\x3f", 2));
  EXPECT_EQ(readKey(io), "7");
  EXPECT_EQ(readKey(io), "");
  checkEvents(io);
  checkEvents(io);
  EXPECT_EQ(handled, 1);  // four presses before one check leave one mark
}

// The queue asked of a sound server: one buffer until an open runs dry, then doubled per dry
// open up to its ceiling, and halved again only after a quiet hold, step by step.
#include <gtest/gtest.h>

#include "host/sound/server_queue.h"

TEST(ServerQueue, DryOpensRaiseItToTheCeilingAndQuietHoldsLowerItStepByStep) {
  constexpr std::int64_t s = 1'000'000'000;
  ServerQueue q;
  EXPECT_EQ(serverQueueForOpen(q, 10 * s), serverQueueLeastMs);
  noteOpenEnded(q, false, 20 * s);
  EXPECT_EQ(serverQueueForOpen(q, 1000 * s), serverQueueLeastMs) << "clean opens keep one buffer";

  noteOpenEnded(q, true, 1000 * s);
  EXPECT_EQ(serverQueueForOpen(q, 1001 * s), 2 * serverQueueLeastMs);
  noteOpenEnded(q, true, 1002 * s);
  noteOpenEnded(q, true, 1003 * s);
  EXPECT_EQ(serverQueueForOpen(q, 1004 * s), serverQueueMostMs) << "never past the ceiling";

  // Clean opens meanwhile change nothing until the hold has passed since the last dry one.
  noteOpenEnded(q, false, 1100 * s);
  const std::int64_t lowerAt = 1003 * s + serverQueueHoldNanos;
  EXPECT_EQ(serverQueueForOpen(q, lowerAt - 1), serverQueueMostMs);
  EXPECT_EQ(serverQueueForOpen(q, lowerAt), serverQueueMostMs / 2);
  EXPECT_EQ(serverQueueForOpen(q, lowerAt + 1), serverQueueMostMs / 2) << "one step per hold";
  EXPECT_EQ(serverQueueForOpen(q, lowerAt + serverQueueHoldNanos), serverQueueLeastMs);
  EXPECT_EQ(serverQueueForOpen(q, lowerAt + 3 * serverQueueHoldNanos), serverQueueLeastMs);

  // A dry open at the lowered queue raises it again at once.
  noteOpenEnded(q, true, lowerAt + 4 * serverQueueHoldNanos);
  EXPECT_EQ(serverQueueForOpen(q, lowerAt + 4 * serverQueueHoldNanos + 1), 2 * serverQueueLeastMs);
}

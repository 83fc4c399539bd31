// Frame pacing on the virtual clock: plat_delay advances it instead of sleeping.
#include <gtest/gtest.h>

#include "core/fpshelper.h"
#include "platform/plat.h"

namespace {

class Pacing : public ::testing::Test {
 protected:
  void SetUp() override {
    char err[64];
    ASSERT_EQ(plat_load_script("", err, sizeof err), 0);  // virtual clock from 0
  }
  void TearDown() override { plat_reset(); }
  // Lets `work` ms pass, then paces; returns how long controlFPS slept.
  uint32_t frame(uint32_t work) {
    plat_delay(work);
    uint32_t before = plat_ticks();
    controlFPS();
    return plat_ticks() - before;
  }
};

TEST_F(Pacing, FirstSlotSleepsTheRestLessTenMs) {
  struct {
    uint32_t work, sleep;
  } cases[] = {{20, 4}, {23, 1}, {24, 0}, {30, 0}, {0, 24}};
  for (auto c : cases) {
    initFPS();
    EXPECT_EQ(frame(c.work), c.sleep) << "work " << c.work;
  }
}

TEST_F(Pacing, LateFrameCarriesItsOverrun) {
  initFPS();
  EXPECT_EQ(frame(50), 0u);
  EXPECT_EQ(fpsSum, 16);
  EXPECT_EQ(framesSkipped, 1);
  // 5 ms of work: 34 - 21 - 10 = 3 ms of sleep.
  EXPECT_EQ(frame(5), 3u);
  EXPECT_EQ(fpsSum, 0);
  EXPECT_EQ(framesSkipped, 0);
}

TEST_F(Pacing, CarriesAtMostTwiceInARow) {
  initFPS();
  frame(100);
  EXPECT_EQ(framesSkipped, 1);
  frame(100);
  EXPECT_EQ(framesSkipped, 2);
  frame(200);  // third late frame: the carried time is dropped
  EXPECT_EQ(framesSkipped, 0);
  EXPECT_EQ(fpsSum, 0);
}

TEST_F(Pacing, ThirdFrameEndsTheGroupNinetyMsAfterItsStart) {
  initFPS();
  uint32_t start = plat_ticks();
  frame(30);
  frame(2);
  frame(1);
  EXPECT_EQ(plat_ticks() - start, 90u);
  EXPECT_EQ(cntFrames, 0);
  EXPECT_EQ(fpsGrpTick, plat_ticks());
}

TEST_F(Pacing, WrappedClockChargesExactlyTheBudget) {
  initFPS();
  fpsCurTick = 0xFFFFFFF0u;  // the previous frame ended just before the wrap
  uint32_t before = plat_ticks();
  controlFPS();
  EXPECT_EQ(plat_ticks(), before);  // no sleep
  EXPECT_EQ(fpsSum, 0);
  EXPECT_EQ(framesSkipped, 0);
}

}  // namespace

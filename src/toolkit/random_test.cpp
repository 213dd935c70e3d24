#include "toolkit/random.h"

#include <gtest/gtest.h>

namespace {

// One step of the minimal standard generator in 64-bit arithmetic, independent of Schrage's form.
int minimal_standard(int s) { return static_cast<int>(16807LL * s % 2147483647LL); }

class Ran1Test : public testing::Test {
 protected:
  void SetUp() override { reset_random_state(); }
};

TEST_F(Ran1Test, DriverSeedGivesTheReferenceSequence) {
  int seed = -1341;
  const struct {
    float value;
    int state;
  } expected[] = {{0.27628591656684875f, 599460590},
                  {0.10757121443748474f, 1288348053},
                  {0.3683195412158966f, 188114070},
                  {0.8551375269889832f, 537246106},
                  {0.32452914118766785f, 1474051554}};
  for (const auto& row : expected) {
    EXPECT_EQ(RAN1(seed), row.value);
    EXPECT_EQ(seed, row.state);
  }
}

TEST_F(Ran1Test, GeneratorStepMatchesTheMinimalStandard) {
  // The initialisation takes 40 steps from 1 and every call one more; the 10000th state of the
  // minimal standard generator from 1 is 1043618065.
  int seed = -1;
  for (int k = 1; k <= 10000 - 40; ++k) RAN1(seed);
  EXPECT_EQ(seed, 1043618065);
  for (int k = 0; k < 1000; ++k) {
    const int before = seed;
    RAN1(seed);
    ASSERT_EQ(seed, minimal_standard(before));
  }
}

TEST_F(Ran1Test, SeedsZeroAndOneOnTheFirstCallBothStartFromOne) {
  int zero = 0;
  const float from_zero = RAN1(zero);
  reset_random_state();
  int one = 1;
  const float from_one = RAN1(one);
  reset_random_state();
  int minus_one = -1;
  EXPECT_EQ(from_zero, 0.4159993529319763f);
  EXPECT_EQ(from_one, from_zero);
  EXPECT_EQ(RAN1(minus_one), from_zero);
  EXPECT_EQ(one, 530511967);
  EXPECT_EQ(zero, one);
}

TEST_F(Ran1Test, NegativeSeedRestartsWhateverCameBefore) {
  int seed = -1875;
  float fresh[3];
  for (float& v : fresh) v = RAN1(seed);
  int other = -1341;
  for (int k = 0; k < 777; ++k) RAN1(other);
  seed = -1875;
  for (float v : fresh) EXPECT_EQ(RAN1(seed), v);
  // After 1000 discarded draws, as the wet-day adjustment makes them.
  seed = -1875;
  for (int k = 0; k < 1000; ++k) RAN1(seed);
  EXPECT_EQ(RAN1(seed), 0.2859019339084625f);
  EXPECT_EQ(RAN1(seed), 0.9121958613395691f);
}

TEST_F(Ran1Test, PositiveSeedOnALaterCallContinuesTheSharedTable) {
  int seed = -5;
  for (int k = 0; k < 3; ++k) RAN1(seed);
  int saved = seed;
  const float next_of_first_caller = RAN1(saved);

  reset_random_state();
  seed = -5;
  for (int k = 0; k < 3; ++k) RAN1(seed);
  int other = 777;
  // The result comes out of the shared table; only the state of the second caller differs.
  EXPECT_EQ(RAN1(other), next_of_first_caller);
  EXPECT_EQ(other, minimal_standard(777));
}

TEST_F(Ran1Test, ResultsStayStrictlyBetweenZeroAndOne) {
  int seed = -1341;
  float smallest = 1.0f;
  float largest = 0.0f;
  for (int k = 0; k < 2000000; ++k) {
    const float v = RAN1(seed);
    smallest = std::min(smallest, v);
    largest = std::max(largest, v);
  }
  EXPECT_GT(smallest, 0.0f);
  EXPECT_LT(largest, 1.0f);
  EXPECT_LE(largest, 1.0f - 1.2e-7f);
  EXPECT_LT(smallest, 1.0e-5f);
  EXPECT_GT(largest, 0.99999f);
}

}  // namespace

#include "correction/combination.h"

#include <gtest/gtest.h>

namespace {

TEST(Threshold, DryValuesKeepTheirValueWetValuesStayWet) {
  const struct {
    float x, f, expected;
  } rows[] = {
      {0.5f, 3.0f, 1.0f},                           // dry: unscaled
      {0.0f, 3.0f, 1.0f},                           // zero is dry
      {-0.5f, 2.0f, 2.0f},                          // negative keeps its factor
      {-0.5f, 0.3f, 0.3f},                          //
      {2.0f, 0.4f, (float)(1.0 / 2.0 * 1.001f)},    // would fall below t
      {2.0f, 0.3f, (float)(1.0 / 2.0 * 1.001f)},    //
      {1.0f, 0.5f, (float)(1.0 * (double)1.001f)},  // at the threshold is wet
      {1.0f, 0.3f, (float)(1.0 * (double)1.001f)},  //
      {2.0f, 0.6f, 0.6f},                           // stays above t
      {5.0f, 0.3f, 0.3f},                           //
      {4.0f, 0.25f, 0.25f},                         // lands exactly on t
  };
  for (const auto& row : rows) {
    EXPECT_EQ(threshold_factor(row.x, row.f, 1.0f), row.expected) << row.x << " " << row.f;
  }
  EXPECT_EQ((float)(2.0 * threshold_factor(2.0f, 0.3f, 1.0f)), 1.001f);
}

}  // namespace

/*
 * Checks the gate, the pass plan and the pass loop on small nesting tables that table_of builds
 * from (time scale, correction type, value) triples. Many cases turn on negative switches, which
 * cancel positive ones in the sums and switch a correlation on, yet do not count in the triannual
 * test. The last test drives run_passes with a callback that records each position, then checks
 * their order and contents.
 */
#include "correction/pass_plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/dimension.h"
#include "correction/testdata/nesting_switches.h"

namespace {

using nesting_switches::Switch;
using nesting_switches::table_of;

TEST(Gate, SeesTheSumOfAllSwitches) {
  EXPECT_TRUE(nesting_switches_sum_to_zero(table_of({})));
  EXPECT_TRUE(nesting_switches_sum_to_zero(table_of({{2, 4, 1}, {3, 4, -1}})));
  EXPECT_FALSE(nesting_switches_sum_to_zero(table_of({{5, 3, 1}})));
  // A sum below 0 is still not 0, so a lone -1 does not close the gate.
  EXPECT_FALSE(nesting_switches_sum_to_zero(table_of({{1, 1, -1}})));
  // 1 - 1 + 2 = 2, with the three switches in different rows and columns.
  EXPECT_EQ(nesting_switch_sum(table_of({{1, 1, 1}, {3, 4, -1}, {5, 5, 2}})), 2.0f);
}

TEST(PassPlan, PassCountFollowsIterationsAndCrossSwitchSum) {
  const struct {
    std::vector<Switch> switches;
    int n_iterations, cross_sum, passes;
  } rows[] = {
      {{{1, 1, 1}}, 0, 0, 1},                         // bounds pass only
      {{{1, 1, 1}}, 3, 0, 4},                         // no correlation switches
      {{{2, 4, 1}}, 0, 1, 2},                         // the single correction pass is the extra
      {{{2, 4, 1}, {3, 5, 1}}, 3, 2, 5},              // iterations 1 to 4, the fourth extra
      {{{1, 3, 1}}, 2, 0, 3},                         // lag-1 autocorrelation is not counted
      {{{2, 4, -1}}, 2, -1, 3},                       // a -1 lowers the sum
      {{{2, 4, 1}, {4, 4, -1}}, 2, 0, 3},             // 1 and -1 cancel: no extra pass
      {{{2, 4, 1}, {4, 4, -1}, {5, 5, 1}}, 1, 1, 3},  // triannual lag-1 cross counts too
      {{{1, 4, 1}, {2, 5, 1}, {5, 4, 1}}, 1, 3, 3},   // every scale's cross switches count
      {{}, -1, 0, 0},                                 // no pass at all
  };
  for (const auto& row : rows) {
    // No row expects 99, so an output that plan_passes failed to set, or added to without clearing
    // first, shows up as a mismatch.
    int cross_sum = 99, passes = 99;
    plan_passes(table_of(row.switches), row.n_iterations, cross_sum, passes);
    EXPECT_EQ(cross_sum, row.cross_sum) << "iterations " << row.n_iterations;
    EXPECT_EQ(passes, row.passes) << "iterations " << row.n_iterations;
    for (int pass = 1; pass <= passes; ++pass) {
      // The expectation comes from the row's own numbers: with a sum of 0 or -1 not even the last
      // pass may be the extra one.
      EXPECT_EQ(is_extra_pass(pass, passes, cross_sum), row.cross_sum > 0 && pass == row.passes);
    }
  }
}

TEST(Switches, CorrelationAndTriannualRows) {
  // Types 1 and 2 are not correlation switches, so setting both must leave the answer false.
  EXPECT_FALSE(correlation_switched(table_of({{2, 1, 1}, {2, 2, 1}}), 2));
  EXPECT_TRUE(correlation_switched(table_of({{2, 4, -1}}), 2));  // -1 switches it on
  EXPECT_TRUE(correlation_switched(table_of({{3, 5, 1}}), 3));
  // The switch sits in row 3, so asking about scale 4 must not see it.
  EXPECT_FALSE(correlation_switched(table_of({{3, 5, 1}}), 4));
  EXPECT_EQ(triannual_switched_on(table_of({})), 0);
  EXPECT_EQ(triannual_switched_on(table_of({{5, 4, -1}})), 0);  // a -1 does not count
  EXPECT_EQ(triannual_switched_on(table_of({{5, 4, -1}, {5, 2, 1}})), 1);
  EXPECT_EQ(triannual_switched_on(table_of({{4, 1, 1}})), 0);
}

TEST(PassPlan, RunPassesVisitsBothPeriodsOfEveryPassInOrder) {
  CoreSettings settings;
  // One cross switch makes the sum 1, so one iteration plans 1 + 2 = 3 passes.
  settings.nesting_table = table_of({{2, 5, 1}});
  settings.n_iterations = 1;
  settings.nyears_model_cal = 10;
  settings.base_year_model_cal = 1970;
  settings.nyears_model_val = 7;
  settings.base_year_model_val = 2000;
  std::vector<PassPosition> seen;
  run_passes(settings, [&](const PassPosition& at) { seen.push_back(at); });
  ASSERT_EQ(seen.size(), 6u);  // the bounds pass, one correction pass, the extra pass
  for (std::size_t k = 0; k < seen.size(); ++k) {
    const PassPosition& at = seen[k];
    // Two periods per pass: k = 3 must be pass 3 / 2 + 1 = 2 and period 3 % 2 + 1 = 2.
    EXPECT_EQ(at.pass, (int)k / 2 + 1);
    EXPECT_EQ(at.period, (int)k % 2 + 1);
    EXPECT_EQ(at.nyears, at.period == 1 ? 10 : 7);
    EXPECT_EQ(at.base_year, at.period == 1 ? 1970 : 2000);
    EXPECT_EQ(at.extra_pass, at.pass == 3);
  }
}

}  // namespace

#include "velbrin/core_state.h"

#include <gtest/gtest.h>

#include "common/dimension.h"

namespace {

using namespace velbrin;

TEST(CoreStateDeathTest, SettingsBeyondCapacityEndTheRun) {
  EXPECT_EXIT(allocate_core_state(max_vars + 1, 10), testing::ExitedWithCode(1), "variables");
  EXPECT_EXIT(allocate_core_state(3, max_years + 1), testing::ExitedWithCode(1), "years");
}

}  // namespace

#include "toolkit/random.h"

#include <climits>

#include "common/array.h"

namespace {

// Shared by every caller for the whole run; zero until the first call.
IntVector shuffle_table("shuffle_table", {32});
int shuffle_last = 0;

// One step of the multiplicative generator; Schrage's decomposition keeps every intermediate
// within 32 bits.
void generator_step(int& s) {
  const int k = s / 127773;
  s = 16807 * (s - k * 127773) - 2836 * k;
  if (s < 0) s += 2147483647;
}

}  // namespace

float RAN1(int& seed) {
  if (seed <= 0 || shuffle_last == 0) {
    // A positive seed here (first call of a run) starts from 1, as -seed is then negative. The
    // negation of INT_MIN wraps to itself, which also starts from 1.
    seed = (seed == INT_MIN || -seed < 1) ? 1 : -seed;
    for (int j = 40; j >= 1; --j) {
      generator_step(seed);
      if (j <= 32) shuffle_table(j) = seed;
    }
    shuffle_last = shuffle_table(1);
  }
  generator_step(seed);
  const int j = 1 + shuffle_last / 67108864;
  shuffle_last = shuffle_table(j);
  shuffle_table(j) = seed;
  // 1/2147483647 in single precision is exactly 2^-31; the largest result is 1 - 2^-23.
  const double scale = static_cast<double>(1.0f / 2147483647.0f);
  const double largest = static_cast<double>(1.0f - 1.2e-7f);
  const double value = static_cast<double>(shuffle_last) * scale;
  return static_cast<float>(value < largest ? value : largest);
}

void reset_random_state() {
  shuffle_table.fill(0);
  shuffle_last = 0;
}

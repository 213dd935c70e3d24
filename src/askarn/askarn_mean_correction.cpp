#include "askarn/askarn_mean_correction.h"

namespace askarn {

void mean_correction(int) {}

}  // namespace askarn

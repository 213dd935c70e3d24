#include "askarn/askarn_sd_correction.h"

namespace askarn {

void sd_correction(int) {}

}  // namespace askarn

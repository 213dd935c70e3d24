#include "askarn/askarn_correlation_correction.h"

namespace askarn {

void correlation_correction(int) {}

}  // namespace askarn

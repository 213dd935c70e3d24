#include "toolkit/sample_stats.h"

void BASIC(const RealVector&, float& mean, float& sd, int) {
  mean = 0.0f;
  sd = 0.0f;
}

void AVSDCOR(int, float& r, float& mean_x, float& mean_y, float& sd_x, float& sd_y) {
  r = mean_x = mean_y = sd_x = sd_y = 0.0f;
}

void SKEW(const RealVector&, int, int, float& skewness) { skewness = 0.0f; }

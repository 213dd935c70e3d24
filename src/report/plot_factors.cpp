#include "report/plot_factors.h"

void scale_stat_impl(const std::string& /*stats_file*/, int /*nvar*/, int /*stats_file_number*/,
                     int /*var_extent*/, int /*data_kind*/) {}
void AFACT(float /*x*/, float& factor) { factor = 1.0f; }
void SCALEDY(RealVector& /*x*/, RealVector& /*y*/, int /*n*/, int /*extent*/) {}
void SCALEMS(RealMatrix& /*x*/, RealMatrix& /*y*/, int /*n*/, int /*rows*/, int /*second_extent*/,
             int /*first_extent*/) {}
void FACTORS(const RealVector& /*x*/, int /*n*/, float& factor, int /*extent*/) {
  factor = 1000000.0f;
}

#include "driver/series_reader.h"

void READDATA(int, int, int, int, const IntVector&, int, int, int, int, int, int, const IntVector&,
              const IntMatrix&, int, const std::string&, const std::string&, const std::string&,
              const std::string&, DataArray&, int, const RealVector&, int&, OutputFile&,
              OutputFile&) {}

int series_month_length(int, int, int, int, int, const IntVector&, const IntVector&,
                        const IntMatrix&) {
  return 0;
}

#include "driver/series_writer.h"

float clean_and_clamp(float x, int, float, float, float, float) { return x; }

void write_corrected_series(OutputFile& corrected_file, DataArray&, int, int, int, int, int, int,
                            const IntVector&, const IntVector&, const IntMatrix&, const IntVector&,
                            const RealVector&, const RealVector&, const RealVector&, float) {
  corrected_file.close();
}

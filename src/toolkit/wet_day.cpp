#include "toolkit/wet_day.h"

void ADJ_THRES(int, int, int, int, int, int, int, float, int, int, const IntVector&,
               const IntMatrix&, const RealVector&, const IntVector&, const IntVector&) {}

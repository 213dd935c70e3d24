#include "toolkit/svd.h"

void SVD(int, int, int, const DoubleMatrix&, DoubleVector&, int, DoubleMatrix&, int, DoubleMatrix&,
         int& error_code, DoubleVector&) {
  error_code = 0;
}

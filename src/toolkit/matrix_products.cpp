#include "toolkit/matrix_products.h"

void MATMAT(const RealMatrix&, const RealMatrix&, RealMatrix&, int, int) {}
void MATMUL(const RealMatrix&, const RealVector&, RealVector&, int, int) {}

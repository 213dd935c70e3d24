#include "toolkit/matrix_inverse.h"

void SOLVE(RealMatrix&, int, int) {}
void SQROOT(RealMatrix&, int, int) {}

#include "velbrin/sd_correction.h"

void correct_sd(int, int, const IntMatrix&, int, int, int, int, int, int) {}

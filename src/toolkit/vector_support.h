#pragma once

// True where the processor has 256-bit vectors (AVX2) and the build has the files compiled for
// them; the vector forms of the kernels are called only then.
bool cpu_has_avx2();

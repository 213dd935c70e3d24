#pragma once

// The system's one random number generator: the minimal standard multiplicative generator
// (16807, modulus 2^31 - 1) behind a 32-entry shuffle table shared by every caller.

// Returns the next uniform number in (0, 1) and advances the caller's seed in place. A seed at or
// below 0, or the first call of the process, rebuilds the shared table from that seed.
float RAN1(int& seed);

// Returns the shared table to its state at program start (all zero), so that the next call acts
// as the first call of a run. For tests.
void reset_random_state();

#pragma once

// One complete bias-correction run in the working directory; returns the exit status, 0.
int run_driver();

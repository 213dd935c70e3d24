#pragma once
#include <limits>

// A missing aggregate: a month without a valid day, or a season, year or three-year block with a
// missing part. The corrections do not clip every coarse scale, so a valid aggregate may take any
// finite value, the data's missing_value included; none reaches the lowest float, which marks
// the missing ones. Missing days keep the data's own missing_value.
constexpr float missing_aggregate = -std::numeric_limits<float>::max();

// Whether aggregate x is valid (not missing).
inline bool valid_aggregate(float x) { return x > missing_aggregate; }

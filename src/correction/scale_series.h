#pragma once
#include "common/array.h"

// The three series of one time scale of the period in hand, as the steps of both cores see them:
//   reference: the scale's uncorrected series, denominator of its correction ratio;
//   working:   input and output of the mean (and SD) corrections;
//   result:    the scale's output after all its corrections, source of the next coarser
//              aggregation and numerator of the correction ratio.
// Askarn keeps three arrays per scale; Velbrin corrects in place, so its result is its working
// series and the correlation walk writes the working series itself.
// Rank 4: (variable, year index, month, day); 3: (variable, year index, month or season);
// 2: (variable, year index or block).
template <int Rank>
struct ScaleSeries {
  Array<float, Rank>& reference;
  Array<float, Rank>& working;
  Array<float, Rank>& result;
};

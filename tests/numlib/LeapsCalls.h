// Test support: a BESTSUBSET call made from one of R's leaps cases (LeapsFixtures.h): its rows,
// a target year after them (a copy of the first row with its yield missing), the free and the
// forced indicators and the number of models kept per size.
#pragma once

#include "LeapsFixtures.h"
#include "SearchCalls.h"

namespace search_test {

inline Call FromLeaps(const leaps_fixture::Case& f) {
  const int p = f.numFree + f.numForced, rows = f.rows;
  Call c;
  c.n = rows + 1;
  c.numInd = p;
  c.trend = f.trend;
  for (int i = 0; i <= rows; ++i) {
    const int from = i < rows ? i : 0;
    c.years[i] = 1991 + i;
    c.y[i] = i < rows ? f.y[i] : kMiss;
    for (int j = 0; j < p; ++j) c.X(i + 1, j + 1) = f.x[from + j * rows];
  }
  c.FreeRange(1, f.numFree);
  c.numForced = f.numForced;
  for (int j = 0; j < f.numForced; ++j) c.forced[j] = f.numFree + 1 + j;
  c.options[7] = f.nbest;
  return c;
}

}  // namespace search_test

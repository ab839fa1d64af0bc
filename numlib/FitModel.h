// The stages of FITMODEL, shared with the model rows of SINGLE and BESTSUBSET: the standardised
// design, the fit with its statistics, and the summary statistics and t-values. FITMODEL adds the
// case statistics, the covariance matrix, the p-values and the limits. Internal to the library.
#pragma once

#include <cstdint>

#include "NumKit.h"

namespace quenlib::fitmodel {

// The regressors of one fit (trend terms, then indicators) and the response, each standardised
// over the fitting years, with their cross products.
struct Design {
  int n = 0;                           // observations, the last one the target year
  int k = 0;                           // regressors
  double z[kMaxObs * (kMaxCoef + 1)];  // regressors, then the response; leading dimension kMaxObs
  double zc[kMaxObs * (kMaxCoef + 1)]; // the same centred on zmean (the response over the fitting
                                       // years); the fit reads the regressors only from here
  double mean[kMaxCoef];               // of each regressor over the fitting years
  double sd[kMaxCoef];
  bool orth[kMaxCoef];                 // regressor is an orthogonal-polynomial term
  double zmean[kMaxCoef + 1];          // of the standardised columns (0 up to rounding)
  double sscp[kMaxCoef * kMaxCoef];    // corrected cross products, leading dimension kMaxCoef
  double ybar = 0.0, sy = 0.0;         // of the yields over the fitting years
};

// The design of the trend terms and the q indicators of `included`, in that order (the checks of
// FITMODEL passed). k = trend + q must not exceed kMaxCoef - 1.
void BuildDesign(int n, const double* y, const double* years, const double* x, int ldObs,
                 int trend, int orthPol, double offset, int q, const std::int32_t* included,
                 Design& d);

// The design of regressors columns[0..k-1] of `all` and its response: the same values as
// BuildDesign gives for those regressors, since every column and every cross product depends
// on its own columns only.
void SelectColumns(const Design& all, int k, const int* columns, Design& d);

// A fit and the statistics derived from it, in standardised units.
struct Core {
  kit::LeastSquaresFit fit;
  int rank = 0, dfE = 0;
  double sse = 0.0, sst = 0.0, ssr = 0.0, s2 = 0.0, dfR = 0.0;
  double beta[kMaxCoef];            // constant first
  double V[kMaxCoef * kMaxCoef];    // covariance of beta, leading dimension kMaxCoef
  double vif[kMaxCoef];             // per regressor, from index 1
  double csz[kMaxCoef];             // Cs · zmean
  double fittedZ[kMaxObs], lev[kMaxObs], crossLev[kMaxObs];  // leverages with 1/m
  double press = 0.0;               // sum of squared leave-one-out residuals
  double hn = 0.0;                  // leverage of the target year
  // Back-transformation to the units of the data: B has the diagonal bd and the first row b1.
  double bd[kMaxCoef], b1[kMaxCoef];
  // The constant's variance factor 1/m + gᵀCs g and Cs g (from index 1), g = zmean + x̄ / s.
  double constantFactor = 0.0;
  double csg[kMaxCoef];
};

// Fits the design: 0, or the status 13 (no factor within tolerance), 14 (no residual degrees of
// freedom) or 15 (a perfect fit). On 0 every field of `core` is set, crossLev only when asked
// (the case statistics need it, the summary statistics do not).
int Solve(const Design& d, Core& core, bool withCrossLeverage);

// Summary statistics 1 to 6, 14 and 15 of a fit that ended with status 14 or 15; the other
// entries of stats keep their values.
void WriteFailedFitStats(const Design& d, const Core& core, int status, double miss,
                         double* stats);

// Entry (i, l) of the covariance matrix in the units of the data (B·V·Bᵀ).
double Covariance(const Design& d, const Core& core, int i, int l);

// What a coefficient row reports: the estimate in the units of the data and its standard error;
// a row without either, or without a finite standard error, has no t-value.
struct CoefficientRow {
  double estimate, se;
  bool missing;   // no standard error, t and p
  bool hasEstimate;
};
CoefficientRow Coefficient(const Design& d, const Core& core, int j);

// The variance inflation of regressor j (1..k) as reported (at least 1), or the missing code.
double ReportedVif(const Core& core, int j, double miss);

// Summary statistics 1 to 20 of a solved fit (21 to 30 keep their values) and the status it
// ends with (0, or -3 for a variance inflation of 100 or more). trend: the number of trend terms,
// which slot 20 leaves out. rms: the full model's residual mean square, or miss.
int WriteSummaryStats(const Design& d, const Core& core, int trend, double rms, double miss,
                      double* stats);

}  // namespace quenlib::fitmodel

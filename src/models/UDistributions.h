#pragma once
// Distribution functions behind the confidence and prediction intervals: the Student t quantile
// (p = 1 - alpha/2 for a two-sided interval of level 1 - alpha) and what it is computed from.
// Free functions without state or allocation; arguments outside their range give fixed values,
// and every iteration is bounded, so no argument can make a call hang.

// t with P(T_df <= t) = p; 0 when p <= 0, p >= 1 (or not a number) or df < 1.
double StudentTQuantile(int df, double p);
// P(T_df <= t).
double StudentTCdf(int df, double t);
// Cornish-Fisher first guess of the t quantile; 0 when p <= 0, p >= 1 or df <= 0.
double StudentTQuantileStart(int df, double p);
// z with Phi(z) = p, refined by bisection; 0 when p <= 0 or p >= 1 (or not a number).
double NormalQuantile(double p);
// Rational first guess of the normal quantile (error below 4.5e-4); 0 when p <= 0 or p >= 1.
double NormalQuantileStart(double p);
// The standard normal distribution function Phi(x).
double NormalCdf(double x);
// The regularized lower incomplete gamma function P(a, x); 0 when a <= 0 or x <= 0.
double IncompleteGamma(double a, double x);
// The regularized incomplete beta function I_x(a, b); 0 when x < 0, 1 when x > 1.
double IncompleteBeta(double a, double b, double x);
// ln Gamma(x) by a six-term Lanczos series (about 1e-10 absolute for x >= 1); 0 when x <= 0.
double LnGamma(double x);

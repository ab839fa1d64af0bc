# Writes YieldBandsReference.h: the yield check's trend choice, fitted trend and band half-widths.
# Run from this folder: Rscript make_yield_bands_reference.R > YieldBandsReference.h
# The trend is chosen as the page asks the library to: quadratic when the p-value of the quadratic
# term is below 0.025, else linear when that of the slope in the linear model is, else the mean.
# The spread is the root mean square of the residuals (divided by their number, not by the
# degrees of freedom); the half-widths are qt(0.995) and qt(0.975) with n - 2 degrees of freedom,
# n counting the target year as the page does.
fmt <- function(x) paste(sprintf("%.17g", x), collapse = ", ")
emit <- function(name, x) cat(sprintf("inline constexpr double %s[] = {%s};\n", name, fmt(x)))
scalar <- function(name, x) cat(sprintf("inline constexpr double %s = %.17g;\n", name, x))

bands <- function(name, years, y, use_trend = TRUE) {
  x <- years - 1965
  p_lin <- summary(lm(y ~ x))$coefficients[2, 4]
  p_quad <- summary(lm(y ~ x + I(x^2)))$coefficients[3, 4]
  trend <- if (!use_trend) 0 else if (p_quad < 0.025) 2 else if (p_lin < 0.025) 1 else 0
  fitted <- switch(trend + 1, rep(mean(y), length(y)), fitted(lm(y ~ x)), fitted(lm(y ~ x + I(x^2))))
  s <- sqrt(mean((y - fitted)^2))
  n <- length(y) + 1
  cat(sprintf("\n// %s: p linear %.6g, p quadratic %.6g.\n", name, p_lin, p_quad))
  emit(paste0("k", name, "Years"), years)
  emit(paste0("k", name, "Yields"), y)
  cat(sprintf("inline constexpr int k%sTrend = %d;\n", name, trend))
  emit(paste0("k", name, "Fitted"), unname(fitted))
  scalar(paste0("k", name, "HalfWidth1"), qt(0.995, n - 2) * s)
  scalar(paste0("k", name, "HalfWidth5"), qt(0.975, n - 2) * s)
}

cat("#pragma once\n// Produced by make_yield_bands_reference.R with R ", R.version$major, ".", R.version$minor,
    "; do not edit.\n\nnamespace yield_bands_reference {\n", sep = "")

# Demo yields of region 8, crop 1 (demo/BuildDemoDatabase.cpp), 1990 to 2019.
demo <- c(6.27, 6.51, 5.73, 6.42, 5.54, 5.4, 5.57, 5.71, 6.69, 5.43, 5.91, 4.29, 7.14, 6.13, 6.32,
          6.44, 6.45, 6.04, 7.57, 6.16, 6.15, 6.39, 6.65, 6.4, 6.73, 6.23, 6.99, 7.99, 7.65, 6.94)
bands("Demo", 1990:2019, demo)
# Its first twelve years, too few and too noisy for a trend: the band centre is the mean.
bands("DemoEarly", 1990:2001, demo[1:12])
# The same thirty years with the trend box unticked.
bands("DemoNoTrend", 1990:2019, demo, use_trend = FALSE)
# Yields that rise and level off, with two years missing from the series.
years <- c(1990:1995, 1998:2011)
t <- years - 1990
curved <- round(4 + 0.32 * t - 0.0125 * t^2 + c(0.1, -0.2, 0.15, 0, -0.1, 0.2, -0.15, 0.05, 0.1,
                                               -0.05, 0.2, -0.2, 0.1, 0, -0.1, 0.15, -0.05, 0.1, -0.1, 0.05), 2)
bands("Curved", years, curved)
cat("\n}  // namespace yield_bands_reference\n")

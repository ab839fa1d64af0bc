# Writes ScenarioReference.h: reference values for the scenario model's components and distances.
# Run from this folder: Rscript make_scenario_reference.R > ScenarioReference.h
fmt <- function(x) paste(sprintf("%.17g", x), collapse = ", ")
emit <- function(name, x) cat(sprintf("inline constexpr double %s[] = {%s};\n", name, fmt(x)))

# Eleven observations (ten past years, the target year last) of four indicators, rounded as
# indicator values are; the first two are related.
X <- matrix(c(
  12.4, 30.1, 0.82, 155,
  14.9, 35.6, 0.64, 140,
  11.2, 27.9, 0.91, 171,
  16.3, 38.2, 0.55, 149,
  13.8, 31.0, 0.77, 162,
  10.5, 26.4, 0.95, 158,
  15.1, 36.8, 0.60, 137,
  12.9, 29.5, 0.70, 166,
  17.2, 40.3, 0.48, 145,
  11.9, 30.7, 0.88, 150,
  14.0, 33.2, 0.73, 153), ncol = 4, byrow = TRUE)
pca <- prcomp(X, scale. = TRUE)
cumulative <- summary(pca)$importance[3, ]
k <- which(cumulative >= 0.95)[1]
squared <- function(kk) as.matrix(dist(pca$x[, 1:kk, drop = FALSE]))^2

cat("#pragma once\n// Produced by make_scenario_reference.R with R ", R.version$major, ".", R.version$minor,
    "; do not edit.\n\n", sep = "")
cat("namespace scenario_reference {\n\n")
cat(sprintf("inline constexpr int kRows = %d, kColumns = %d;\n", nrow(X), ncol(X)))
cat("// Row by row.\n")
emit("kData", t(X))
cat("// prcomp(X, scale. = TRUE)$sdev and summary(...)$importance[3, ] (cumulative share, 5 digits).\n")
emit("kSdev", pca$sdev)
emit("kCumulative", cumulative)
cat("// Column means and standard deviations.\n")
emit("kMeans", colMeans(X))
emit("kStdDevs", apply(X, 2, sd))
cat(sprintf("// Components reaching a cumulative share of 0.95.\ninline constexpr int kComponents95 = %d;\n", k))
cat("// Squared distances between the rows over those components, then over all four, row by row.\n")
emit("kDistances95", squared(k))
emit("kDistancesAll", squared(ncol(X)))
cat("\n}  // namespace scenario_reference\n")
